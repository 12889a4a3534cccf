// The proxy dialog, offscreen, its widgets found by object name: adding (refusals say why and
// keep the boxes), removing, OK saving through the store with mode 0600 and reconfiguring the
// pool, Cancel changing nothing, and 测试 against a real tinyproxy and a closed port on its
// worker thread, also when the dialog goes while the check still runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <fstream>
#include <iterator>

#include "base/Thread.h"
#include "engine/ProxyPool.h"
#include "support/ConnectToWeb.h"
#include "support/RealProxies.h"
#include "support/SimulatedWeb.h"
#include "support/TempFolder.h"
#include "windows/ProxyDialog.h"

namespace vlmr::test {
namespace {

template <class T>
T* Child(QWidget* dialog, const char* name) {
  T* child = dialog->findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

QString U(const char* utf8) {
  return QString::fromUtf8(utf8);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ProxyDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { TProxyPool::Configure({}); }
  void TearDown() override { TProxyPool::Configure({}); }

  TProxyStore Store() const { return TProxyStore(folder_.File("vlmr/proxies.ini")); }

  // The texts of one column, row by row.
  static std::vector<QString> Column(QWidget* dialog, int column) {
    auto* list = Child<QTableWidget>(dialog, "lvproxy");
    std::vector<QString> texts;
    for (int row = 0; row < list->rowCount(); ++row)
      texts.push_back(list->item(row, column)->text());
    return texts;
  }
  static void Add(QWidget* dialog, const char* address, const char* user = "",
                  const char* password = "") {
    Child<QLineEdit>(dialog, "edtproxy")->setText(U(address));
    Child<QLineEdit>(dialog, "edtuser")->setText(U(user));
    Child<QLineEdit>(dialog, "edtpass")->setText(U(password));
    QTest::mouseClick(Child<QPushButton>(dialog, "btnadd"), Qt::LeftButton);
  }
  static QString Hint(QWidget* dialog) { return Child<QLabel>(dialog, "lblhint")->text(); }

  TTempFolder folder_;
};

TEST_F(ProxyDialogTest, AddingShowsTheProxyWithoutItsPasswordAndRefusalsSayWhy) {
  TProxyDialog dialog(Store());
  EXPECT_EQ(dialog.windowTitle(), U("代理设置"));
  EXPECT_TRUE(Child<QLabel>(&dialog, "lblempty")->isVisibleTo(&dialog));
  Add(&dialog, "127.0.0.1:3128", "bob", "s3cret");
  Add(&dialog, "socks5://alice:pa%40ss@10.0.0.2:1080");
  EXPECT_EQ(Column(&dialog, TProxyDialog::ColProxy),
            (std::vector<QString>{U("http://bob:***@127.0.0.1:3128"),
                                  U("socks5://alice:***@10.0.0.2:1080")}));
  EXPECT_FALSE(Child<QLabel>(&dialog, "lblempty")->isVisibleTo(&dialog));
  EXPECT_TRUE(Child<QLineEdit>(&dialog, "edtproxy")->text().isEmpty());
  EXPECT_EQ(dialog.Settings().proxies[0].password, "s3cret");

  struct {
    const char* address;
    const char* user;
    const char* says;
  } refused[] = {
      {"http://host", "", "代理地址无效：代理端口无效"},
      {"ftp://host:21", "", "代理地址无效"},
      {"http://bob:x@host:80", "carol", "用户"},
      {"http://127.0.0.1:3128", "", "这个代理已在列表中"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.address);
    Add(&dialog, r.address, r.user);
    EXPECT_TRUE(Hint(&dialog).contains(U(r.says))) << Hint(&dialog).toStdString();
    EXPECT_EQ(Child<QLineEdit>(&dialog, "edtproxy")->text(), U(r.address));  // kept to mend
    EXPECT_EQ(Column(&dialog, TProxyDialog::ColProxy).size(), 2u);
  }
  EXPECT_FALSE(Hint(&dialog).contains(U("s3cret")));
}

TEST_F(ProxyDialogTest, EnterInTheAddressBoxAddsOnce) {
  TProxyDialog dialog(Store());
  dialog.show();
  auto* address = Child<QLineEdit>(&dialog, "edtproxy");
  address->setText(U("10.0.0.1:8080"));
  QTest::keyClick(address, Qt::Key_Return);
  EXPECT_EQ(Column(&dialog, TProxyDialog::ColProxy),
            (std::vector<QString>{U("http://10.0.0.1:8080")}));
  EXPECT_TRUE(Hint(&dialog).startsWith(U("已添加"))) << Hint(&dialog).toStdString();
  EXPECT_TRUE(dialog.isVisible());  // Enter neither saves nor closes
}

TEST_F(ProxyDialogTest, RemoveTakesTheSelectedRows) {
  TProxyDialog dialog(Store());
  for (const char* a : {"10.0.0.1:1", "10.0.0.2:2", "10.0.0.3:3"})
    Add(&dialog, a);
  auto* remove = Child<QPushButton>(&dialog, "btndel");
  QTest::mouseClick(remove, Qt::LeftButton);  // nothing selected
  EXPECT_TRUE(Hint(&dialog).contains(U("请先在列表中选择")));
  EXPECT_EQ(dialog.Settings().proxies.size(), 3u);

  auto* list = Child<QTableWidget>(&dialog, "lvproxy");
  list->selectRow(0);
  list->setSelectionMode(QAbstractItemView::MultiSelection);
  list->selectRow(2);
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_EQ(Column(&dialog, TProxyDialog::ColProxy),
            (std::vector<QString>{U("http://10.0.0.2:2")}));
}

TEST_F(ProxyDialogTest, OkSavesForItsOwnerOnlyAndTheInUseListChangesAtOnce) {
  TProxySettings before;
  ASSERT_TRUE(Store().Save(before));
  QPointer<TProxyDialog> dialog = new TProxyDialog(Store());
  Add(dialog, "10.0.0.1:8080", "bob", "s3cret");
  Child<QCheckBox>(dialog, "chksites")->setChecked(true);
  dialog->RefreshStatus();
  EXPECT_EQ(Column(dialog, TProxyDialog::ColState), (std::vector<QString>{U("未启用")}));
  QTest::mouseClick(Child<QPushButton>(dialog, "btnok"), Qt::LeftButton);
  ASSERT_EQ(dialog->result(), QDialog::Accepted);

  struct stat st {};
  ASSERT_EQ(::stat(Store().Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const TProxySettings saved = Store().Load();
  ASSERT_EQ(saved.proxies.size(), 1u);
  EXPECT_EQ(saved.proxies[0].user, "bob");
  EXPECT_EQ(saved.proxies[0].password, "s3cret");
  EXPECT_TRUE(saved.sitesThroughProxies);
  EXPECT_TRUE(TProxyPool::Active());
  EXPECT_TRUE(TProxyPool::SitesThroughProxies());
  ASSERT_EQ(TProxyPool::Status().size(), 1u);
  EXPECT_EQ(TProxyPool::Status()[0].display, "http://bob:***@10.0.0.1:8080");

  // Opened again, the saved proxy shows what the pool says of it.
  TProxyDialog again(Store());
  EXPECT_EQ(Column(&again, TProxyDialog::ColState), (std::vector<QString>{U("正常")}));
  EXPECT_EQ(Column(&again, TProxyDialog::ColRequests), (std::vector<QString>{U("0")}));
  EXPECT_TRUE(Child<QCheckBox>(&again, "chksites")->isChecked());
  delete dialog;
}

TEST_F(ProxyDialogTest, CancelChangesNeitherTheFileNorTheInUseList) {
  TProxySettings before;
  ASSERT_TRUE(ParseProxy("http://10.0.0.9:9", before.proxies.emplace_back()) == TProxyError::None);
  ASSERT_TRUE(Store().Save(before));
  TProxyPool::Configure(before);
  const std::string bytes = ReadAll(Store().Path());

  TProxyDialog dialog(Store());
  Add(&dialog, "10.0.0.1:8080");
  Child<QTableWidget>(&dialog, "lvproxy")->selectRow(0);
  QTest::mouseClick(Child<QPushButton>(&dialog, "btndel"), Qt::LeftButton);
  Child<QCheckBox>(&dialog, "chksites")->setChecked(true);
  QTest::mouseClick(Child<QPushButton>(&dialog, "btncancel"), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(ReadAll(Store().Path()), bytes);
  ASSERT_EQ(TProxyPool::Status().size(), 1u);
  EXPECT_EQ(TProxyPool::Status()[0].display, "http://10.0.0.9:9");
  EXPECT_FALSE(TProxyPool::SitesThroughProxies());
}

class ProxyDialogCheckTest : public ProxyDialogTest {
 protected:
  void SetUp() override {
    if (!TRealProxy::Installed(TProxyServer::Tinyproxy))
      GTEST_SKIP() << TRealProxy::MissingText(TProxyServer::Tinyproxy);
    ProxyDialogTest::SetUp();
    ASSERT_TRUE(tiny_.Started());
    TProxySettings settings;
    settings.proxies = tiny_.WithDeadCopy(TProxyKind::Http);
    ASSERT_TRUE(Store().Save(settings));
  }

  TSimulatedWeb web_;
  TConnectToWeb route_{web_};
  TRealProxy tiny_{TProxyServer::Tinyproxy, "127.0.0.41", "alice", "pass-w0rd"};
};

TEST_F(ProxyDialogCheckTest, TestSaysPerProxyWhatFailedOrTheTimeItTook) {
  web_.AddPage("www.baidu.com", "/", TPage::Html("<p>home</p>"));
  TProxyDialog dialog(Store());
  auto* test = Child<QPushButton>(&dialog, "btntest");
  QTest::mouseClick(test, Qt::LeftButton);  // none selected: every proxy
  EXPECT_FALSE(test->isEnabled());
  QTRY_VERIFY_WITH_TIMEOUT(!dialog.Checking(), 20000);
  const std::vector<QString> results = Column(&dialog, TProxyDialog::ColTest);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_TRUE(results[0].startsWith(U("成功（"))) << results[0].toStdString();
  EXPECT_EQ(results[1], U("无法连接到代理服务器"));
  EXPECT_EQ(Hint(&dialog), U("测试完成：2 个代理中 1 个失败。"));
  EXPECT_TRUE(test->isEnabled());
  ASSERT_EQ(web_.RequestsTo("www.baidu.com").size(), 1u);
  EXPECT_EQ(web_.RequestsTo("www.baidu.com")[0].peer, "127.0.0.41");

  // Only the selected one is checked again.
  Child<QTableWidget>(&dialog, "lvproxy")->selectRow(1);
  QTest::mouseClick(test, Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(!dialog.Checking(), 20000);
  EXPECT_EQ(Hint(&dialog), U("测试完成：1 个代理中 1 个失败。"));
  EXPECT_EQ(web_.RequestsTo("www.baidu.com").size(), 1u);
}

// The dialog goes while its check waits for the web: the check's report finds nobody and is
// dropped, the worker ends, nothing else is touched.
TEST_F(ProxyDialogCheckTest, ClosingWhileTheCheckRunsDropsItsReports) {
  web_.AddPage("www.baidu.com", "/", TPage::Faulty(TFault::StallBeforeHeaders, "<p>home</p>"));
  auto* dialog = new TProxyDialog(Store());
  QTest::mouseClick(Child<QPushButton>(dialog, "btntest"), Qt::LeftButton);
  ASSERT_TRUE(web_.WaitForStalled(1, 10000));
  delete dialog;
  web_.ReleaseStalls();
  EXPECT_TRUE(TWorkerRegistry::WaitUntilEmpty(20000, [] { QTest::qWait(10); }));
}

}  // namespace
}  // namespace vlmr::test
