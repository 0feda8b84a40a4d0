#include "accessibletree.h"
#include "bankfixture.h"
#include "contrast.h"
#include "passwordwindow.h"
#include "programwindows.h"
#include "resultswindow.h"
#include "studentwindow.h"
#include "windowtest.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace AccessibleTree;
using namespace WindowTest;

namespace {

const QString kEnd5 = QStringLiteral("20 правильных ответов. Ваша оценка - \"5\"!!!");

QWidget *focus()
{
    return QApplication::focusWidget();
}

// Presses Tab on whatever has the focus until the wanted control has it; a keyboard user's
// way round the window.
bool tabUntil(const std::function<bool(QWidget *)> &wanted)
{
    for (int k = 0; k < 80 && focus(); ++k) {
        if (wanted(focus()))
            return true;
        QTest::keyClick(focus(), Qt::Key_Tab);
    }
    return focus() && wanted(focus());
}

bool tabTo(QWidget *target)
{
    return tabUntil([target](QWidget *w) { return w == target || target->isAncestorOf(w); });
}

// Every control a person works has a Russian name.
QStringList unnamed(const QList<Node> &nodes)
{
    QStringList missing;
    for (const Node &node : nodes) {
        if (isUsedControl(node) && !hasCyrillic(node.name))
            missing << node.object->objectName() + QLatin1Char('=') + node.name + QLatin1Char('/') +
                           QString::number(node.role, 16);
    }
    return missing;
}

// The program over a bank of twenty questions, the student in the testing window.
struct Program
{
    QTemporaryDir folder;
    std::unique_ptr<ProgramWindows> windows;
    TestingWindow *testing = nullptr;

    Program()
    {
        BankFixture::write(folder.path(), BankFixture::range(1, 20));
        windows = std::make_unique<ProgramWindows>(folder.path() + QLatin1Char('/'));
        testing = &windows->testingWindow();
    }

    bool enter()
    {
        if (!showWindow(&windows->accessWindow()))
            return false;
        control<QPushButton>(&windows->accessWindow(), QStringLiteral("Button2"))->click();
        return QTest::qWaitFor([this] { return testing->attempt().isDrawn(); }) &&
               QTest::qWaitForWindowActive(testing);
    }

    QPushButton *button(int k) const
    {
        return control<QPushButton>(testing, QStringLiteral("Button%1").arg(k));
    }
    QRadioButton *radio(int j) const
    {
        return control<QRadioButton>(testing, QStringLiteral("RadioButton%1").arg(j));
    }
    QLineEdit *edit(const char *name) const
    {
        return control<QLineEdit>(testing, QLatin1String(name));
    }
};

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void testingWindowNames_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valueIsText");

        // Cyrillic А and В, as the window shows them beside the options.
        QTest::newRow("question") << "DBEdit1"
                                  << "Вопрос" << true;
        QTest::newRow("option A") << "DBEdit2"
                                  << "Вариант А" << true;
        QTest::newRow("option B") << "DBEdit3"
                                  << "Вариант В" << true;
        QTest::newRow("option C") << "DBEdit4"
                                  << "Вариант C" << true;
        QTest::newRow("option D") << "DBEdit5"
                                  << "Вариант D" << true;
        QTest::newRow("radio A") << "RadioButton1"
                                 << "Ответ А" << false;
        QTest::newRow("radio D") << "RadioButton4"
                                 << "Ответ D" << false;
        QTest::newRow("button 1") << "Button1"
                                  << "Вопрос 1" << false;
        QTest::newRow("button 20") << "Button20"
                                   << "Вопрос 20" << false;
        QTest::newRow("position") << "Label7"
                                  << "Вопрос № 1" << false;
        QTest::newRow("check") << "Button21"
                               << "Проверить" << false;
        QTest::newRow("close") << "Button22"
                               << "Закрыть" << false;
    }

    void testingWindowNames()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(bool, valueIsText);

        Program program;
        QVERIFY(program.enter());
        const QList<Node> nodes = walk(program.testing);
        const Node *node = find(nodes, control);
        QVERIFY2(node, qPrintable(control + QStringLiteral(" is not in the tree")));
        QCOMPARE(node->name, name);
        if (valueIsText) {
            const QString text = WindowTest::textOf(program.testing, control);
            QVERIFY(!text.isEmpty());
            QCOMPARE(node->value, text);
        }
        QVERIFY2(unnamed(nodes).isEmpty(), qPrintable(unnamed(nodes).join(", ")));
    }

    // The answer key and the hidden count give a screen reader nothing: no name, no value, no
    // text, and no node anywhere says the key of the question on show.
    void hiddenControlsSayNothing()
    {
        Program program;
        QVERIFY(program.enter());
        program.testing->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText("17");
        const QString key = program.testing->attempt().key(1);
        QVERIFY(!key.isEmpty());

        const QList<Node> nodes = walk(program.testing);
        for (const char *name : {"DBEdit7", "Edit1"}) {
            const Node *node = find(nodes, QLatin1String(name));
            QVERIFY(node);
            QVERIFY(node->name.isEmpty());
            QVERIFY(node->value.isEmpty());
            QVERIFY(node->description.isEmpty());
            QVERIFY(!node->hasTextInterface);
            QVERIFY(node->state.invisible);
            QVERIFY(!isUsedControl(*node));
        }
        // No mark is written yet, so no letter alone stands anywhere in the tree but in the
        // window's own captions beside the options.
        for (const Node &node : nodes) {
            if (node.object && node.object->objectName().contains(
                                   QRegularExpression(QStringLiteral("^Label[1-4]$"))))
                continue;
            for (const QString &said : {node.name, node.value, node.description, node.text})
                QVERIFY2(said != key, qPrintable(node.object ? node.object->objectName() : ""));
        }
    }

    // A mark and a move are told; the key edit's changes carry nothing onto the bus.
    void changesAreTold()
    {
        // Events reach no handler while no bridge is active: the offscreen platform has none.
        if (!bridgeActive())
            QSKIP("no accessibility bridge here; the test tst_accessibility_bus runs this");
        Program program;
        QVERIFY(program.enter());
        Recorder recorder;
        QLineEdit *keyEdit = program.edit("DBEdit7");

        QTest::mouseClick(program.radio(2), Qt::LeftButton);
        QVERIFY(Recorder::has(QAccessible::NameChanged, program.button(1), [](const QString &s) {
            return s == QStringLiteral("Вопрос 1, отмечен ответ B");
        }));

        QTest::mouseClick(program.button(5), Qt::LeftButton);
        const QString question = program.edit("DBEdit1")->text();
        const QString optionC = program.edit("DBEdit4")->text();
        QVERIFY(!question.isEmpty());
        QVERIFY(Recorder::has(QAccessible::ValueChanged, program.edit("DBEdit1"),
                              [&](const QString &s) { return s == question; }));
        QVERIFY(Recorder::has(QAccessible::ValueChanged, program.edit("DBEdit4"),
                              [&](const QString &s) { return s == optionC; }));
        QVERIFY(Recorder::has(QAccessible::NameChanged,
                              program.testing->findChild<QWidget *>(QStringLiteral("Label7")),
                              [](const QString &s) { return s == QStringLiteral("Вопрос № 5"); }));

        const QString key = program.testing->attempt().key(5);
        for (const Event &event : Recorder::events()) {
            if (event.object == keyEdit)
                QVERIFY2(!event.text.contains(key), qPrintable(event.text));
        }
        QVERIFY(!QAccessible::queryAccessibleInterface(keyEdit)->textInterface());
    }

    // The whole test by the keyboard alone: Tab to a question's button, Space shows it, Tab to
    // the options, Space and the arrows mark the right one, and at last Space on "Проверить".
    void sitByKeyboard()
    {
        Program program;
        QVERIFY(program.enter());
        QVERIFY(focus());
        const QString letters = QStringLiteral("ABCD");
        for (int k = 1; k <= 20; ++k) {
            if (k == 1) {
                QVERIFY(tabTo(program.button(1)));
            } else {
                // From the first question's button the arrows go along the row.
                QVERIFY(tabTo(program.button(1)));
                for (int step = 1; step < k; ++step)
                    QTest::keyClick(focus(), Qt::Key_Right);
                QCOMPARE(focus(), program.button(k));
            }
            QTest::keyClick(focus(), Qt::Key_Space);
            QCOMPARE(program.testing->attempt().position(), k);

            QVERIFY(tabUntil([](QWidget *w) { return qobject_cast<QRadioButton *>(w); }));
            QTest::keyClick(focus(), Qt::Key_Space);
            auto at = [&] {
                for (int j = 0; j < 4; ++j) {
                    if (focus() == program.radio(j + 1))
                        return j;
                }
                return -1;
            };
            const int right = int(letters.indexOf(program.testing->attempt().key(k)));
            QVERIFY(right >= 0);
            QVERIFY(at() >= 0);
            while (at() < right)
                QTest::keyClick(focus(), Qt::Key_Down);
            while (at() > right)
                QTest::keyClick(focus(), Qt::Key_Up);
            QVERIFY(program.radio(right + 1)->isChecked());
            QCOMPARE(program.testing->attempt().mark(k), letters.at(right));
            QCOMPARE(program.button(k)->accessibleName(),
                     QStringLiteral("Вопрос %1, отмечен ответ %2").arg(k).arg(letters.at(right)));
        }

        QVERIFY(tabTo(program.button(21)));
        const MessageBoxes boxes =
            answerMessageBoxes([] { QTest::keyClick(focus(), Qt::Key_Space); });
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.first().text, kEnd5);
    }

    // A typed password goes nowhere near the bus: no event carries its text.
    void passwordIsNotTold()
    {
        if (!bridgeActive())
            QSKIP("no accessibility bridge here; the test tst_accessibility_bus runs this");
        Program program;
        AccessWindow *access = &program.windows->accessWindow();
        QVERIFY(showWindow(access));
        access->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(access));
        control<QComboBox>(access, QStringLiteral("ComboBox1"))->setCurrentIndex(0);
        auto edit = control<QLineEdit>(access, QStringLiteral("Edit1"));
        QVERIFY(tabTo(edit));
        Recorder recorder;
        typeText(focus(), QStringLiteral("секрет42"));
        QVERIFY(!Recorder::events().isEmpty());
        for (const Event &event : Recorder::events())
            QVERIFY2(!event.text.contains(QStringLiteral("секрет")), qPrintable(event.text));
    }

    void accessWindow()
    {
        Program program;
        AccessWindow *access = &program.windows->accessWindow();
        QVERIFY(showWindow(access));
        QVERIFY(QTest::qWaitForWindowActive(access));
        QVERIFY2(unnamed(walk(access)).isEmpty(), qPrintable(unnamed(walk(access)).join(", ")));
        const QList<Node> first = walk(access);
        const Node *role = find(first, QStringLiteral("ComboBox1"));
        QVERIFY(role);
        QCOMPARE(role->description, QStringLiteral("Роль"));

        // The administrator's role chosen by the keys, then a password typed.
        auto box = control<QComboBox>(access, QStringLiteral("ComboBox1"));
        QVERIFY(tabTo(box));
        QTest::keyClick(focus(), Qt::Key_Up);
        QCOMPARE(box->currentText(), QStringLiteral("Администратор"));
        auto edit = control<QLineEdit>(access, QStringLiteral("Edit1"));
        QVERIFY(edit->isVisible());
        QVERIFY(tabTo(edit));
        const QString password = QStringLiteral("секрет42");
        typeText(focus(), password);
        QCOMPARE(edit->text(), password);

        const QList<Node> nodes = walk(access);
        QVERIFY2(unnamed(nodes).isEmpty(), qPrintable(unnamed(nodes).join(", ")));
        const Node *node = find(nodes, QStringLiteral("Edit1"));
        QVERIFY(node);
        QCOMPARE(node->name, QStringLiteral("Пароль"));
        for (const Node &any : nodes) {
            for (const QString &said : {any.name, any.value, any.description, any.text})
                QVERIFY(!said.contains(QStringLiteral("секрет")));
        }
    }

    void questionEditor()
    {
        Program program;
        program.windows->showQuestionEditor();
        QuestionEditor *editor = &program.windows->questionEditor();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        const QList<Node> nodes = walk(editor);
        QVERIFY2(unnamed(nodes).isEmpty(), qPrintable(unnamed(nodes).join(", ")));
        const QList<std::pair<const char *, const char *>> expected{
            {"Memo1", "Вопрос"},
            {"Memo2", "Ответ А"},
            {"Memo5", "Ответ D"},
            {"Radiobutton1", "Правильный ответ А"},
            {"Radiobutton3", "Правильный ответ C"},
            {"DBGrid1", "Банк вопросов"},
        };
        for (const auto &[name, spoken] : expected) {
            const Node *node = find(nodes, QLatin1String(name));
            QVERIFY2(node, name);
            QCOMPARE(node->name, QString::fromUtf8(spoken));
        }
    }

    // Every text a person reads stands out from what is behind it by 4.5:1 at least, the
    // selection of the grids and edits included.
    void contrast()
    {
        Program program;
        QVERIFY(program.enter());
        QStringList low = Contrast::below(program.testing);
        AccessWindow *access = &program.windows->accessWindow();
        QVERIFY(showWindow(access));
        low << Contrast::below(access);
        program.windows->showQuestionEditor();
        QuestionEditor *editor = &program.windows->questionEditor();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        low << Contrast::below(editor);
        StudentWindow student;
        QVERIFY(showWindow(&student));
        low << Contrast::below(&student);
        QVERIFY2(low.isEmpty(), qPrintable(low.join(QStringLiteral("; "))));
    }

    // The teacher's windows: the results program's door and its journal.
    void teacherWindows()
    {
        QTemporaryDir dir;
        QVERIFY(BankFixture::write(dir.path(), {1, 2}));
        PasswordWindow door(dir.path());
        QVERIFY(showWindow(&door));
        ResultsWindow results(dir.path());
        QVERIFY(showWindow(&results));
        results.reload();
        for (QWidget *window : {static_cast<QWidget *>(&door), static_cast<QWidget *>(&results)}) {
            const QList<Node> nodes = walk(window);
            QVERIFY2(unnamed(nodes).isEmpty(), qPrintable(unnamed(nodes).join(", ")));
            const QStringList low = Contrast::below(window);
            QVERIFY2(low.isEmpty(), qPrintable(low.join(QStringLiteral("; "))));
        }
    }

    void studentWindow()
    {
        StudentWindow window;
        QVERIFY(showWindow(&window));
        const QList<Node> nodes = walk(&window);
        QVERIFY2(unnamed(nodes).isEmpty(), qPrintable(unnamed(nodes).join(", ")));
        QCOMPARE(find(nodes, QStringLiteral("NameEdit"))->name, QStringLiteral("Фамилия и имя"));
        QCOMPARE(find(nodes, QStringLiteral("GroupEdit"))->name, QStringLiteral("Группа"));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
