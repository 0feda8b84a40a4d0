#include "adminpassword.h"
#include "bankfile.h"
#include "hostilesettings.h"
#include "ordinaryuser.h"
#include "outcome.h"
#include "programtitle.h"
#include "programwindows.h"
#include "questionbank.h"
#include "windowtest.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace WindowTest;

namespace {

const QString kPassword = HostileSettings::kPassword;
const QString kAdministrator = QStringLiteral("Администратор");
const QString kUser = QStringLiteral("Пользователь");
const QString kWrong = QStringLiteral("Пароль не верный!!!");

// The program's three windows over a program folder with a bank and, if asked, a password.
struct Program
{
    QTemporaryDir folder;
    ProgramWindows windows;
    AccessWindow &access;
    TestingWindow &testing;
    QuestionEditor &editor;

    explicit Program(bool withPassword = true)
        : windows(folder.path() + QLatin1Char('/')), access(windows.accessWindow()),
          testing(windows.testingWindow()), editor(windows.questionEditor())
    {
        BankFile::create(folder.filePath(BankFile::kFileName));
        QuestionBank bank;
        bank.setLocation(folder.path());
        bank.open();
        for (int i = 1; i <= 25; ++i) {
            bank.append();
            for (Field f :
                 {Field::Vopros, Field::OtvetA, Field::OtvetB, Field::OtvetC, Field::OtvetD})
                bank.setValue(f, QStringLiteral("текст %1").arg(i));
            bank.setValue(Field::Otvet, QStringLiteral("A"));
            bank.post();
        }
        if (withPassword) {
            succeeds([this] {
                AdminPassword::store(AdminPassword::settingsPath(folder.path()), kPassword);
            });
        }
    }

    QComboBox *role() const { return control<QComboBox>(&access, QStringLiteral("ComboBox1")); }
    QLineEdit *password() const { return control<QLineEdit>(&access, QStringLiteral("Edit1")); }
    QLabel *prompt() const { return control<QLabel>(&access, QStringLiteral("Label1")); }
    QPushButton *ok() const { return control<QPushButton>(&access, QStringLiteral("Button2")); }
    QPushButton *closeButton() const
    {
        return control<QPushButton>(&access, QStringLiteral("Button1"));
    }
    void typeRole(const QString &text) const
    {
        role()->lineEdit()->clear();
        typeText(role()->lineEdit(), text);
    }

    // Clicks "ОK" and waits for the password check that may follow, answering its boxes.
    // `checked` tells whether a check ran off the window's thread, with "ОK" disabled.
    MessageBoxes pressOk(bool *checked = nullptr) const
    {
        return answerMessageBoxes([this, checked] {
            QTest::mouseClick(ok(), Qt::LeftButton);
            if (checked)
                *checked = !ok()->isEnabled();
            QTRY_VERIFY_WITH_TIMEOUT(ok()->isEnabled(), 30000);
        });
    }
};

// As an ordinary user, in a child process: the access window over a program folder, the
// administrator chosen, the right password typed, "ОK" clicked. Prints whether a password check
// ran, whether the editor came up, and the first box's text.
int enterAsAdministrator(const QString &folder)
{
    ProgramWindows windows(folder);
    AccessWindow &access = windows.accessWindow();
    if (!showWindow(&access))
        return 1;
    control<QComboBox>(&access, QStringLiteral("ComboBox1"))->setCurrentIndex(0);
    typeText(control<QLineEdit>(&access, QStringLiteral("Edit1")), kPassword);
    auto *ok = control<QPushButton>(&access, QStringLiteral("Button2"));
    bool checked = false;
    const MessageBoxes boxes = answerMessageBoxes([ok, &checked] {
        QTest::mouseClick(ok, Qt::LeftButton);
        checked = !ok->isEnabled();
        QTRY_VERIFY_WITH_TIMEOUT(ok->isEnabled(), 30000);
    });
    printf("%s\n%s\n%s\n", checked ? "checked" : "not checked",
           windows.questionEditor().isVisible() ? "editor" : "no editor",
           boxes.count() > 0 ? qPrintable(boxes.first().text) : "");
    return 0;
}

} // namespace

class TestAccessWindow : public QObject
{
    Q_OBJECT
private slots:
    void layoutAtStart()
    {
        Program p;
        QVERIFY(showWindow(&p.access));
        QCOMPARE(p.access.windowTitle(), QStringLiteral("Установка прав доступа"));
        QVERIFY(!p.testing.isVisible());
        QVERIFY(!p.editor.isVisible());
        QCOMPARE(p.access.palette().color(QPalette::Window), QColor(166, 202, 240));
        QVERIFY(!(p.access.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(p.access.windowFlags() & Qt::WindowSystemMenuHint));

        QCOMPARE(p.ok()->text(), QStringLiteral("\u041EK")); // Cyrillic О, Latin K
        QCOMPARE(p.ok()->geometry(), QRect(304, 8, 105, 25));
        QCOMPARE(p.closeButton()->text(), QStringLiteral("Закрыть"));
        QCOMPARE(p.closeButton()->geometry(), QRect(304, 40, 105, 25));
        QVERIFY(p.ok()->font().bold() && p.closeButton()->font().bold());
        QCOMPARE(p.role()->geometry(), QRect(16, 8, 273, 21));
        QCOMPARE(p.role()->currentText(), kUser);
        QStringList items;
        for (int i = 0; i < p.role()->count(); ++i)
            items << p.role()->itemText(i);
        QCOMPARE(items, QStringList({kAdministrator, kUser, QString()}));
        QCOMPARE(p.password()->geometry(), QRect(16, 40, 161, 21));
        QVERIFY(!p.password()->isVisible());
        QVERIFY(!p.prompt()->isVisible());

        // The tab order runs Закрыть, ОK, role, password; the focus starts on Закрыть.
        QCOMPARE(QApplication::focusWidget(), p.closeButton());
        p.role()->setCurrentIndex(0);
        p.closeButton()->setFocus();
        QList<QWidget *> visited;
        for (int i = 0; i < 4; ++i) {
            QWidget *focus = QApplication::focusWidget();
            visited << (focus && focus->parentWidget() == p.role() ? p.role() : focus);
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        QCOMPARE(visited, QList<QWidget *>({p.closeButton(), p.ok(), p.role(), p.password()}));
    }

    void passwordShowsStars()
    {
        Program p;
        QVERIFY(showWindow(&p.access));
        p.role()->setCurrentIndex(0);
        typeText(p.password(), QStringLiteral("abé Ж"));
        QCOMPARE(p.password()->text(), QStringLiteral("abé Ж"));
        QCOMPARE(p.password()->displayText(), QStringLiteral("*****"));
    }

    // Both windows that open the bank look for it in the program folder, before either opens it.
    void bothBanksAreInTheProgramFolder()
    {
        Program p;
        QVERIFY(showWindow(&p.access));
        const QString folder = p.folder.path() + QLatin1Char('/');
        QCOMPARE(p.testing.bank().location(), folder);
        QCOMPARE(p.editor.bank().location(), folder);
        QVERIFY(!p.testing.bank().isOpen());
        QVERIFY(!p.editor.bank().isOpen());
    }

    void roleChangesShowAndHideThePasswordField()
    {
        Program p;
        QVERIFY(showWindow(&p.access));
        p.role()->setCurrentIndex(0); // Администратор
        QVERIFY(p.password()->isVisible());
        QVERIFY(p.prompt()->isVisible());
        typeText(p.password(), QStringLiteral("typed"));
        p.role()->setCurrentIndex(1); // Пользователь
        QVERIFY(!p.password()->isVisible());
        QVERIFY(!p.prompt()->isVisible());
        p.role()->setCurrentIndex(0);
        QVERIFY(p.password()->isVisible());
        QCOMPARE(p.password()->text(), QStringLiteral("typed")); // hiding never clears
        p.role()->setCurrentIndex(2); // the empty item leaves the field as it was
        QVERIFY(p.password()->isVisible());

        // Typed letter by letter, the role shows the field only once it is complete.
        p.role()->setCurrentIndex(1);
        p.role()->lineEdit()->clear();
        const QString word = kAdministrator;
        for (int i = 0; i < word.size(); ++i) {
            QVERIFY2(!p.password()->isVisible(), qPrintable(word.left(i)));
            typeText(p.role()->lineEdit(), word.mid(i, 1));
        }
        QVERIFY(p.password()->isVisible());
        QCOMPARE(p.role()->currentText(), kAdministrator);
    }

    void okWithRoleAndPassword_data()
    {
        QTest::addColumn<QString>("role");  // chosen from the list, or typed when it is not there
        QTest::addColumn<QString>("typed"); // the password
        QTest::addColumn<QString>("opens"); // Form2, Form1, or nothing
        QTest::addColumn<QString>("message");

        QTest::newRow("user") << kUser << QString() << "Form2" << QString();
        QTest::newRow("user ignores a password") << kUser << kPassword << "Form2" << QString();
        QTest::newRow("empty item") << QString() << kPassword << "Form2" << QString();
        QTest::newRow("typed small letter")
            << QStringLiteral("администратор") << kPassword << "Form2" << QString();
        QTest::newRow("typed trailing space")
            << kAdministrator + QLatin1Char(' ') << kPassword << "Form2" << QString();
        QTest::newRow("typed anything")
            << QStringLiteral("Гость") << QString() << "Form2" << QString();
        QTest::newRow("right password") << kAdministrator << kPassword << "Form1" << QString();
        QTest::newRow("wrong password")
            << kAdministrator << QStringLiteral("Сезам2") << "" << kWrong;
        QTest::newRow("empty password") << kAdministrator << QString() << "" << kWrong;
        QTest::newRow("letter case") << kAdministrator << QStringLiteral("сезам1") << "" << kWrong;
        QTest::newRow("trailing space")
            << kAdministrator << kPassword + QLatin1Char(' ') << "" << kWrong;
    }
    void okWithRoleAndPassword()
    {
        QFETCH(QString, role);
        QFETCH(QString, typed);
        QFETCH(QString, opens);
        QFETCH(QString, message);
        Program p;
        QVERIFY(showWindow(&p.access));
        if (role == kAdministrator) {
            p.role()->setCurrentIndex(0);
        } else if (role.isEmpty()) {
            p.role()->setCurrentIndex(0);
            p.role()->setCurrentIndex(2);
        } else if (role != kUser) {
            p.typeRole(role);
        }
        if (!typed.isEmpty()) {
            p.password()->setText(typed);
        }

        bool checked = false;
        const auto boxes = p.pressOk(&checked);
        // The administrator's password is checked off the window's thread; no other role's.
        QCOMPARE(checked, role == kAdministrator);
        if (message.isEmpty()) {
            QCOMPARE(boxes.count(), 0);
        } else {
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.first().text, message);
            QCOMPARE(boxes.first().title, programTitle()); // "Test" for the real program
        }
        QCOMPARE(p.testing.isVisible(), opens == "Form2");
        QCOMPARE(p.editor.isVisible(), opens == "Form1");
        QCOMPARE(p.access.isVisible(), opens.isEmpty());
        QCOMPARE(p.role()->currentText(), role);
        // The field is cleared on the administrator's path, right or wrong, and kept otherwise.
        QCOMPARE(p.password()->text(), role == kAdministrator ? QString() : typed);
        p.testing.hide();
        p.editor.hide();
    }

    void wrongPasswordCanBeRetried()
    {
        Program p;
        QVERIFY(showWindow(&p.access));
        p.role()->setCurrentIndex(0);
        for (int attempt = 0; attempt < 3; ++attempt) {
            typeText(p.password(), QStringLiteral("nope"));
            const auto boxes = p.pressOk();
            QCOMPARE(boxes.first().text, kWrong);
            QVERIFY(p.password()->text().isEmpty());
        }
        typeText(p.password(), kPassword);
        QCOMPARE(p.pressOk().count(), 0);
        QVERIFY(p.editor.isVisible());
        QVERIFY(!p.access.isVisible());
    }

    void unsetPasswordRefusesTheAdministrator()
    {
        Program p(false);
        QVERIFY(showWindow(&p.access));
        p.role()->setCurrentIndex(0);
        typeText(p.password(), QStringLiteral("anything"));
        const auto boxes = p.pressOk();
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.first().text.contains(QStringLiteral("set-admin-password")));
        QVERIFY(boxes.first().text.contains(QStringLiteral("не задан")));
        QVERIFY(p.password()->text().isEmpty());
        QVERIFY(p.access.isVisible());
        QVERIFY(!p.editor.isVisible());
    }

    void enterOnTheFocusedButtonAndCloseEndTheProgram()
    {
        Program p;
        QVERIFY(showWindow(&p.access));
        QSignalSpy closed(&p.access, &AccessWindow::closed);
        QTest::keyClick(p.ok(), Qt::Key_Escape); // Esc clicks neither button
        QVERIFY(p.access.isVisible());
        QCOMPARE(closed.count(), 0);
        QTest::keyClick(p.closeButton(), Qt::Key_Return);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!p.access.isVisible());
    }

    // Nothing the program prints, logs or shows carries the password, right or wrong.
    void passwordNeverLeaks()
    {
        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { logged << text; });
        QStringList shown;
        {
            Program p;
            QVERIFY(showWindow(&p.access));
            p.role()->setCurrentIndex(0);
            for (const QString &typed : {QStringLiteral("НеТотПароль9"), kPassword}) {
                typeText(p.password(), typed);
                // What a screen reader gets of the field while the password is in it.
                QAccessibleInterface *field = QAccessible::queryAccessibleInterface(p.password());
                QVERIFY(field);
                shown << field->text(QAccessible::Name) << field->text(QAccessible::Value)
                      << field->text(QAccessible::Description);
                if (QAccessibleTextInterface *text = field->textInterface())
                    shown << text->text(0, text->characterCount());
                for (const auto &box : p.pressOk().shown)
                    shown << box.title << box.text;
            }
            QVERIFY(p.editor.isVisible());
            for (QWidget *window :
                 {static_cast<QWidget *>(&p.access), static_cast<QWidget *>(&p.testing),
                  static_cast<QWidget *>(&p.editor)}) {
                shown << window->windowTitle();
                for (QObject *child : window->findChildren<QObject *>())
                    shown << textOf(window, child->objectName());
            }
        }
        qInstallMessageHandler(previous);
        for (const QString &secret : {kPassword, QStringLiteral("НеТотПароль9")}) {
            for (const QString &text : logged + shown)
                QVERIFY2(!text.contains(secret), qPrintable(text));
        }
        QVERIFY(shown.contains(kWrong)); // the wrong password's box was seen
    }

    // Hostile settings files give their message at once, before any password check, let no
    // one in and leave every file as it was. The window runs as an ordinary user, whom file
    // modes bind.
    void hostileSettings_data()
    {
        HostileSettings::addRows();
        QTest::newRow("the tool's own hash") << "own" << QString() << false;
    }
    void hostileSettings()
    {
        QFETCH(QString, kind);
        QFETCH(QString, words);
        QTemporaryDir dir;
        QTemporaryDir outside;
        for (const QString &folder : {dir.path(), outside.path()})
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner | QFile::ReadOther |
                                                      QFile::ExeOther));
        HostileSettings::make(kind, dir.path(), outside.path());
        if (QTest::currentTestFailed())
            return;
        const auto before = HostileSettings::snapshot({dir.path(), outside.path()});

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
        const OrdinaryUser::Run run =
            OrdinaryUser::run(QCoreApplication::applicationFilePath(),
                              {QStringLiteral("administrator"), dir.path()}, {}, environment);
        QCOMPARE(run.exitCode, 0);
        const QStringList said = QString::fromUtf8(run.output).split(QLatin1Char('\n'));
        QVERIFY2(said.size() >= 3, run.output.constData());
        if (words.isEmpty()) {
            QCOMPARE(said[0], QStringLiteral("checked"));
            QCOMPARE(said[1], QStringLiteral("editor"));
        } else {
            QCOMPARE(said[0], QStringLiteral("not checked"));
            QCOMPARE(said[1], QStringLiteral("no editor"));
            QVERIFY2(said[2].contains(words), qPrintable(said[2]));
            QVERIFY2(
                said[2].contains(QDir::toNativeSeparators(AdminPassword::settingsPath(dir.path()))),
                qPrintable(said[2]));
        }
        QCOMPARE(HostileSettings::snapshot({dir.path(), outside.path()}), before);
    }

    // The folder comes from the program file, whatever the current directory or a link says.
    void programFolderIgnoresCurrentDirectoryAndLinks()
    {
        QTemporaryDir elsewhere;
        const QString self = QCoreApplication::applicationFilePath();
        const QString expected = QFileInfo(self).canonicalPath() + QLatin1Char('/');
        const QString link = elsewhere.filePath(QStringLiteral("link to test"));
        QVERIFY(QFile::link(self, link));
        for (const QString &program : {self, link}) {
            QProcess child;
            child.setWorkingDirectory(elsewhere.path());
            child.start(program, {QStringLiteral("print-program-folder")});
            QVERIFY(child.waitForFinished(30000));
            QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), expected);
        }
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (app.arguments().value(1) == QLatin1String("administrator"))
        return enterAsAdministrator(app.arguments().value(2));
    if (app.arguments().value(1) == QLatin1String("print-program-folder")) {
        printf("%s\n", qPrintable(programFolder()));
        return 0;
    }
    TestAccessWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accesswindow.moc"
