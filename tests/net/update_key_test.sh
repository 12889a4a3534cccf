#!/usr/bin/env bash
# The configure step's check of VLMR_UPDATE_PUBLIC_KEY: only the base64 of 32 bytes passes.
# Usage: update_key_test.sh <cmake> <UpdateKey.cmake>
set -u
cmake=$1 script=$2
fail=0
check() {  # expected (pass|stop), key, what
  if "$cmake" -DKEY="$2" -P "$script" > /dev/null 2>&1; then got=pass; else got=stop; fi
  [ "$got" = "$1" ] || { echo "FAIL: $3 ($2): $got, expected $1"; fail=1; }
}
check pass "" "no key"
check pass "gWCwtREl7mIQ+lCw4U3e4yfR/1F80+Ha6IDcm5rIRQc=" "a key"
check pass "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=" "a key of zeros"
check stop "abc" "too short"
check stop "gWCwtREl7mIQ+lCw4U3e4yfR/1F80+Ha6IDcm5rIRQc" "without its padding"
check stop "gWCwtREl7mIQ+lCw4U3e4yfR/1F80+Ha6IDcm5rIRQd=" "bits beyond the 32 bytes"
check stop "gWCwtREl7mIQ+lCw4U3e4yfR/1F80+Ha6IDcm5rIR==" "31 bytes"
check stop "gWCwtREl7mIQ+lCw4U3e4yfR/1F80+Ha6IDcm5rIRQcA" "no padding, 33 bytes"
check stop "gWCwtREl7mIQ+lCw4U3e4yfR-1F80+Ha6IDcm5rIRQc=" "a character outside base64"
check stop "-----BEGIN PRIVATE KEY-----" "a PEM line"
exit $fail
