/*
 * Asks for a name and a group in a small dialog that can be accepted only when both are filled in.
 * The OK button goes through the overridden accept(), which tidies and stores the texts before it
 * calls the base class, so student() and group() are ready when the accepted signal goes out.
 * Until then both are empty.
 */
#include "studentwindow.h"

#include "examtexts.h"
#include "journal.h"
#include "messagebox.h"
#include "windowstyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ExamTexts;

StudentWindow::StudentWindow(QWidget *parent) : QDialog(parent)
{
    setUpWindow(this, {.objectName = QStringLiteral("FormStudent"),
                       .title = kStudentTitle,
                       .size = QSize(424, 104),
                       .fixedSize = true,
                       .captionButtons = false,
                       .fontPixels = 11,
                       .background = kSkyBlue});
    const QFont bold = formFont(11, true);
    const auto row = [this, &bold](const QString &caption, const QString &name, int top) {
        auto label = new QLabel(caption, this);
        label->setFont(bold);
        label->setGeometry(16, top, 100, 21);
        auto edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setGeometry(120, top, 169, 21);
        // Limits the text as typed; simplified() in accept() can only shorten it, so the stored
        // value stays within the limit.
        edit->setMaxLength(Journal::kMaxTextCharacters);
        label->setBuddy(edit);
        edit->setAccessibleName(caption);
        return edit;
    };
    m_nameEdit = row(kStudentName, QStringLiteral("NameEdit"), 8);
    m_groupEdit = row(kStudentGroup, QStringLiteral("GroupEdit"), 40);

    auto note = new QLabel(kStudentNote, this);
    note->setObjectName(QStringLiteral("NoteLabel"));
    note->setGeometry(16, 72, 393, 21);

    auto ok = new QPushButton(kOk, this);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setGeometry(304, 8, 105, 25);
    ok->setDefault(true);
    auto cancel = new QPushButton(kCancel, this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setGeometry(304, 40, 105, 25);
    for (QPushButton *button : {ok, cancel})
        button->setFont(bold);
    // accept() is virtual, so this connection reaches the override and its checks.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(m_nameEdit, m_groupEdit);
    setTabOrder(m_groupEdit, ok);
    setTabOrder(ok, cancel);
}

void StudentWindow::accept()
{
    // Trims the ends and folds inner runs of whitespace: "  a   b " becomes "a b", and a field of
    // spaces counts as empty.
    const QString name = m_nameEdit->text().simplified();
    const QString group = m_groupEdit->text().simplified();
    // Returning before QDialog::accept() keeps the dialog open, with the cursor in the field that
    // is missing.
    if (name.isEmpty()) {
        showMessage(this, kEnterName);
        m_nameEdit->setFocus();
        return;
    }
    if (group.isEmpty()) {
        showMessage(this, kEnterGroup);
        m_groupEdit->setFocus();
        return;
    }
    m_student = name;
    m_group = group;
    QDialog::accept();
}
