// vlmr-collect and the user's proxies, with a real tinyproxy: a run given --proxy fetches the
// result pages through it and leaves the saved list alone; a bad --proxy or --proxy-file is a
// clear usage error; `proxies` lists the saved proxies without their passwords and `--check`
// says which works and what failed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/CollectProcess.h"
#include "cli/CollectWeb.h"
#include "net/ProxyStore.h"
#include "support/RealProxies.h"
#include "support/TempFolder.h"

namespace vlmr::test {
namespace {

constexpr int kRunMs = 60000;
constexpr const char* kProxyOut = "127.0.0.31";  // the proxy's own address towards the web

class CollectProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TRealProxy::Installed(TProxyServer::Tinyproxy))
      GTEST_SKIP() << TRealProxy::MissingText(TProxyServer::Tinyproxy);
  }

  std::string Data() const { return root_.File("data"); }
  std::string Config() const { return root_.File("config"); }
  TProxyStore Saved() const { return TProxyStore(Config() + "/vlmr/proxies.ini"); }

  // Runs the command to its end; the exit code.
  int Run(const TCollectWeb& web, std::vector<std::string> args,
          std::unique_ptr<TCollectProcess>& process) {
    TCollectProcess::TSetup setup;
    setup.args = std::move(args);
    setup.env = {{"VLMR_TEST_WEB_PORT", std::to_string(web.Port())}, {"XDG_CONFIG_HOME", Config()}};
    setup.folder = root_.Path().string();
    process = std::make_unique<TCollectProcess>(VLMR_COLLECT_TESTBUILD, setup);
    EXPECT_TRUE(process->Started());
    const int code = process->Wait(kRunMs);
    EXPECT_NE(code, -1) << "still running:\n" << process->Out() << process->Err();
    return code;
  }

  TTempFolder root_;
};

TEST_F(CollectProxyTest, ARunGivenAProxyFetchesTheResultPagesThroughItAndSavesNothing) {
  TRealProxy tiny(TProxyServer::Tinyproxy, kProxyOut, "alice", "pass-w0rd");
  ASSERT_TRUE(tiny.Started());
  TCollectWeb web(0);
  std::unique_ptr<TCollectProcess> run;
  const std::string proxy = "http://alice:pass-w0rd@127.0.0.1:" + std::to_string(tiny.Port());
  ASSERT_EQ(Run(web, {"run", "k", "--engines", "360", "--data", Data(), "--proxy", proxy}, run), 0)
      << run->Err();

  const std::vector<TRequest> pages = web.Web().RequestsTo(SearchHost(TSearchEngine::So360));
  ASSERT_FALSE(pages.empty());
  for (const TRequest& page : pages)
    EXPECT_EQ(page.peer, kProxyOut) << page.target;  // not the machine's own address
  // The test routing makes libcurl tunnel; tinyproxy logs each tunnel to the web.
  const std::string tunnel = "CONNECT 127.0.0.1:" + std::to_string(web.Port());
  EXPECT_GE(tiny.LogLines(tunnel), 1) << tiny.Log();
  // Company sites go direct unless the user chose otherwise.
  const std::vector<TRequest> site = web.Web().RequestsTo(CompanyHost(2, 0));
  ASSERT_FALSE(site.empty());
  EXPECT_NE(site.front().peer, kProxyOut);
  // The run's proxies are for the run only; its output never shows the password.
  EXPECT_FALSE(std::filesystem::exists(Saved().Path()));
  EXPECT_EQ((run->Out() + run->Err()).find("pass-w0rd"), std::string::npos);
}

TEST_F(CollectProxyTest, ABadProxyOrProxyFileIsAClearUsageError) {
  TCollectWeb web(0);
  const std::string file = root_.File("proxies.txt");
  std::ofstream(file) << "# my proxies\nhttp://127.0.0.1:3128\n\nsocks5://h:99999\nftp://h:1\n";
  const std::string empty = root_.File("empty.txt");
  std::ofstream(empty) << "# nothing yet\n";
  struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--proxy-file", file}, "代理文件 " + file + " 第 4 行无效：代理端口无效"},
      {{"--proxy-file", file}, "另有 1 行无效"},
      {{"--proxy-file", empty}, "中没有代理"},
      {{"--proxy-file", root_.File("none.txt")}, "代理文件不存在"},
      {{"--proxy", "http://bob:secret@host"}, "--proxy 的代理地址无效：代理端口无效"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    std::vector<std::string> args{"run", "k", "--data", Data()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::unique_ptr<TCollectProcess> run;
    EXPECT_EQ(Run(web, args, run), 2);
    EXPECT_NE(run->Err().find(c.says), std::string::npos) << run->Err();
    EXPECT_EQ(run->Err().find("secret"), std::string::npos) << run->Err();
  }
  EXPECT_FALSE(std::filesystem::exists(Data()));  // refused before anything was opened
}

TEST_F(CollectProxyTest, ProxiesListsTheSavedOnesWithoutPasswordsAndChecksEach) {
  TRealProxy tiny(TProxyServer::Tinyproxy, kProxyOut, "alice", "pass-w0rd");
  ASSERT_TRUE(tiny.Started());
  TCollectWeb web(0);
  web.Web().AddPage("www.baidu.com", "/", TPage::Html("<p>home</p>"));  // what the check fetches
  TProxySettings settings;
  settings.proxies = tiny.WithDeadCopy(TProxyKind::Http);
  const TProxy dead = settings.proxies[1];
  ASSERT_TRUE(Saved().Save(settings));

  std::unique_ptr<TCollectProcess> list;
  EXPECT_EQ(Run(web, {"proxies"}, list), 0) << list->Err();
  const std::string shown = "http://alice:***@127.0.0.1:" + std::to_string(tiny.Port());
  EXPECT_NE(list->Out().find("代理 1\t" + shown + "\t正常\t请求 0\t验证 0\t失败 0"),
            std::string::npos)
      << list->Out();
  EXPECT_NE(list->Out().find("代理 2\thttp://alice:***@127.0.0.1:"), std::string::npos);

  std::unique_ptr<TCollectProcess> check;
  EXPECT_EQ(Run(web, {"proxies", "--check"}, check), 1) << check->Err();
  EXPECT_NE(check->Out().find("代理 1\t" + shown + "\t成功（"), std::string::npos) << check->Out();
  EXPECT_NE(check->Out().find("代理 2\thttp://alice:***@127.0.0.1:" + std::to_string(dead.port) +
                              "\t无法连接到代理服务器"),
            std::string::npos)
      << check->Out();
  for (const auto* p : {list.get(), check.get()})
    EXPECT_EQ((p->Out() + p->Err()).find("pass-w0rd"), std::string::npos);
  // The check went through the proxy, once.
  EXPECT_EQ(tiny.LogLines("CONNECT 127.0.0.1:" + std::to_string(web.Port())), 1) << tiny.Log();
}

// A saved file that cannot be read is said once; a run then goes direct, and `proxies` fails.
TEST_F(CollectProxyTest, AnUnreadableSavedFileIsSaidAndTheRunGoesDirect) {
  std::filesystem::create_directories(Saved().Path());  // a folder where the file should be
  TCollectWeb web(0);
  std::unique_ptr<TCollectProcess> run;
  ASSERT_EQ(Run(web, {"run", "k", "--engines", "360", "--data", Data()}, run), 0) << run->Err();
  EXPECT_NE(run->Err().find("无法读取代理设置文件 " + Saved().Path() + "，本次不使用代理"),
            std::string::npos)
      << run->Err();
  const std::vector<TRequest> pages = web.Web().RequestsTo(SearchHost(TSearchEngine::So360));
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages.front().peer, "127.0.0.1");

  std::unique_ptr<TCollectProcess> list;
  EXPECT_EQ(Run(web, {"proxies"}, list), 1);
  EXPECT_NE(list->Err().find("无法读取代理设置文件"), std::string::npos) << list->Err();
  EXPECT_TRUE(list->Out().empty()) << list->Out();
}

}  // namespace
}  // namespace vlmr::test
