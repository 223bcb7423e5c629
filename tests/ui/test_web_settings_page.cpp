// The settings page of the web access: its node, its controls bound to the options, and the
// password field that keeps only a salted key.
#include "MainWindowFixture.h"

#include "service/web/WebPassword.h"
#include "settings/CommonSettings.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

namespace {

using namespace av;

TEST_F(TMainWindowTest, WebAccessNodeShowsItsPanelBoundToTheOptions) {
    auto* tree = Find<QTreeWidget>(QStringLiteral("Tree"));
    // The options pick the settings sheet as the active page before the window is shown, so the
    // tree and its panels can be visible at all.
    Options().SetPageControl_ActivePage(QStringLiteral("SheetSettings"));
    FWindow->show();
    // The web access node is expected as the seventh top-level item (index 6); clicking the centre
    // of its rectangle shows Web_Set and hides Play_Set.
    QTreeWidgetItem* node = tree->topLevelItem(6);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0), QStringLiteral("Веб-доступ"));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    EXPECT_TRUE(Find<QWidget>(QStringLiteral("Web_Set"))->isVisible());
    EXPECT_FALSE(Find<QWidget>(QStringLiteral("Play_Set"))->isVisible());

    auto* enabled = Find<QCheckBox>(QStringLiteral("Check_WebAccess"));
    auto* address = Find<QLineEdit>(QStringLiteral("Edit_WebAddress"));
    auto* port = Find<QSpinBox>(QStringLiteral("Edit_WebPort"));
    auto* user = Find<QLineEdit>(QStringLiteral("Edit_WebUser"));
    auto* cert = Find<QLineEdit>(QStringLiteral("Edit_WebCertFile"));
    auto* key = Find<QLineEdit>(QStringLiteral("Edit_WebKeyFile"));
    // The defaults: off, this computer only, port 8080.
    EXPECT_FALSE(enabled->isChecked());
    EXPECT_EQ(address->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(port->value(), 8080);

    // A click at x 8 and mid-height lands on the check box's indicator. Each edit below is read
    // back from Options straight away, so every control writes its option on each change and not
    // only on save.
    QTest::mouseClick(enabled, Qt::LeftButton, {}, QPoint(8, enabled->height() / 2));
    EXPECT_TRUE(Options().Check_WebAccess_Checked());
    address->selectAll();
    QTest::keyClicks(address, QStringLiteral("0.0.0.0"));
    EXPECT_EQ(Options().Edit_WebAddress_Text(), QStringLiteral("0.0.0.0"));
    QTest::keyClicks(user, QStringLiteral("operator"));
    EXPECT_EQ(Options().Edit_WebUser_Text(), QStringLiteral("operator"));
    QTest::keyClicks(cert, QStringLiteral("/etc/ssl/web.pem"));
    QTest::keyClicks(key, QStringLiteral("/etc/ssl/web.key"));
    EXPECT_EQ(Options().Edit_WebCertFile_Text(), QStringLiteral("/etc/ssl/web.pem"));
    EXPECT_EQ(Options().Edit_WebKeyFile_Text(), QStringLiteral("/etc/ssl/web.key"));
    // The binding also runs the other way: setting the option moves the spin box to 9090.
    Options().SetEdit_WebPort_Value(9090);
    EXPECT_EQ(port->value(), 9090);
}

TEST_F(TMainWindowTest, AnEnteredPasswordBecomesASaltedKeyAndNeverStays) {
    auto* password = Find<QLineEdit>(QStringLiteral("Edit_WebPassword"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Options().WebPasswordHash().isEmpty());
    FWindow->show();
    password->setFocus();
    QTest::keyClicks(password, QStringLiteral("s3cret"));
    EXPECT_TRUE(Options().WebPasswordHash().isEmpty()) << "nothing is kept while typing";
    // Return commits the typed text. The stored value starts with pbkdf2-sha256$ and is checked by
    // parsing it and matching it against the typed password. The field is then cleared, so the
    // plain text does not stay on screen.
    QTest::keyClick(password, Qt::Key_Return);
    const QString hash = Options().WebPasswordHash();
    EXPECT_TRUE(hash.startsWith(QStringLiteral("pbkdf2-sha256$"))) << hash.toStdString();
    EXPECT_TRUE(WebPasswordMatches(ParseWebPasswordHash(hash), "s3cret"));
    EXPECT_TRUE(password->text().isEmpty());
    // Leaving the empty field changes nothing.
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_EQ(Options().WebPasswordHash(), hash);

    // After saving, the settings file holds the key on its own CRLF-ended line, and the plain
    // password appears nowhere in it.
    FWindow->SaveSettings();
    QFile file(FWindow->Settings().SettingsFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_TRUE(stored.contains("WebPasswordHash=" + hash.toUtf8() + "\r\n"));
    EXPECT_FALSE(stored.contains("s3cret"));
    // The first window is destroyed before Restart builds a new one. The new one reads the same
    // key back and still shows an empty password field.
    FWindow.reset();
    const auto restarted = Restart();
    EXPECT_EQ(restarted->Options().WebPasswordHash(), hash);
    EXPECT_TRUE(
        restarted->findChild<QLineEdit*>(QStringLiteral("Edit_WebPassword"))->text().isEmpty());
}

} // namespace
