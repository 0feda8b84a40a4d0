#pragma once

#include "bankfixture.h"
#include "programwindows.h"
#include "questionbank.h"
#include "windowtest.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The question editor shown over a bank of its own, driven the way a user drives it.
namespace EditorFixture {

using namespace WindowTest;

inline const QString kMarkAnswer = QStringLiteral("Укажите правильный ответ");
inline const QString kNotAllFilled = QStringLiteral("Не все поля заполнены");
inline const QString kAnswerLetterOnly =
    QStringLiteral("В поле «Правильный ответ» пишется одна буква: A, B, C или D.");

// The editor shown over a bank of its own, with the records of the given numbers, in a
// temporary folder or in the folder given (whose bank, if it has one, is used as it is).
struct Editor
{
    QTemporaryDir dir;
    QString folder;
    // The program's own windows, the editor let in as after the administrator's password.
    std::unique_ptr<ProgramWindows> windows;
    QuestionEditor *form = nullptr;
    bool ended = false;

    explicit Editor(const std::vector<int> &numbers = BankFixture::range(1, 3),
                    const QString &bankFolder = QString())
        : folder(bankFolder.isEmpty() ? dir.path() : bankFolder)
    {
        // A bank already in the folder is taken as it is.
        if (!QFile::exists(QDir(folder).filePath(QLatin1String(BankFile::kFileName))) &&
            !BankFixture::write(folder, numbers))
            qFatal("cannot write the bank");
        windows = std::make_unique<ProgramWindows>(folder);
        form = &windows->questionEditor();
        QObject::connect(windows.get(), &ProgramWindows::ended, [this] { ended = true; });
        form->bank().setBusyTimeout(200); // a locked bank fails quickly here
        windows->showQuestionEditor();
        if (!QTest::qWaitForWindowActive(form))
            qFatal("the editor did not become active");
    }

    QTableView *grid() const { return control<QTableView>(form, "DBGrid1"); }
    QAbstractItemModel *model() const { return grid()->model(); }
    QPlainTextEdit *memo(int n) const
    {
        return control<QPlainTextEdit>(form, QStringLiteral("Memo%1").arg(n));
    }
    QRadioButton *radio(int n) const
    {
        return control<QRadioButton>(form, QStringLiteral("Radiobutton%1").arg(n));
    }
    QPushButton *button(int n) const
    {
        return control<QPushButton>(form, QStringLiteral("Button%1").arg(n));
    }

    // Replaces a box's text the way a user does: select all, delete, type.
    void fill(int n, const QString &text) const
    {
        QPlainTextEdit *box = memo(n);
        QTest::mouseClick(box->viewport(), Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        typeWithBreaks(box, text);
    }

    // A whole question: the boxes of question and options A to D, and the marked letter.
    void enterQuestion(const QString &question, int marked = 1) const
    {
        fill(1, question);
        for (int n = 2; n <= 5; ++n)
            fill(n, question + QStringLiteral(" — ") + QChar(u'A' + n - 2));
        QTest::mouseClick(radio(marked), Qt::LeftButton);
    }

    MessageBoxes write() const
    {
        return answered([this] { QTest::mouseClick(button(1), Qt::LeftButton); });
    }

    // Answers the boxes an action opens; then the editor is the active window again, as the
    // window system makes it when a box closes.
    MessageBoxes answered(const std::function<void()> &action,
                          QMessageBox::StandardButton answer = QMessageBox::Ok) const
    {
        const MessageBoxes boxes = answerMessageBoxes(action, answer);
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form))
            qWarning("the editor did not become active again");
        return boxes;
    }

    // Clicks a cell of the grid and replaces its text; Return ends the cell's editing.
    void editCell(int row, Field field, const QString &text) const
    {
        const QModelIndex index = model()->index(row, int(field));
        grid()->scrollTo(index);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(index).center());
        QTest::keyClick(grid(), Qt::Key_F2);
        QWidget *editor = grid()->indexWidget(index);
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        typeText(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!grid()->indexWidget(index)); // the delegate commits a moment later
    }

    // Fills every field of a grid row a question needs, option k as "<question> — <letter>".
    void fillRow(int row, const QString &question,
                 const QString &answer = QStringLiteral("B")) const
    {
        editCell(row, Field::Vopros, question);
        for (int k = 0; k < 4; ++k)
            editCell(row, Field(int(Field::OtvetA) + k),
                     question + QStringLiteral(" — ") + QChar(u'A' + k));
        editCell(row, Field::Otvet, answer);
    }

    QString cell(int row, Field field) const
    {
        return model()->index(row, int(field)).data().toString();
    }
    QString indicator(int row) const { return model()->headerData(row, Qt::Vertical).toString(); }
    int gridRow() const { return grid()->currentIndex().row(); }

    // What the file holds, read through a handle of its own.
    QList<QuestionRecord> stored() const
    {
        QuestionBank bank;
        bank.setLocation(folder);
        bank.open();
        return bank.reader().recordsAfter(std::nullopt, 1000000);
    }

    static void typeWithBreaks(QWidget *widget, const QString &text)
    {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(widget, Qt::Key_Return);
            typeText(widget, lines[i]);
        }
    }
};

inline QList<int> numbersOf(const QList<QuestionRecord> &records)
{
    QList<int> numbers;
    for (const QuestionRecord &r : records)
        numbers << r.nomer;
    return numbers;
}

} // namespace EditorFixture
