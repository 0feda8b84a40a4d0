#pragma once

#include <QString>

#include <array>

// Every text the test program's windows show, in one place.
namespace ExamTexts {

// The access window.
inline const QString kAccessTitle = QStringLiteral("Установка прав доступа");
inline const QString kAdministrator = QStringLiteral("Администратор");
inline const QString kUser = QStringLiteral("Пользователь");
inline const QString kOk = QStringLiteral("ОK"); // Cyrillic О, Latin K
inline const QString kEnterPassword = QStringLiteral("Введите пароль");
inline const QString kPasswordNotSet =
    QStringLiteral("Пароль администратора не задан. Задайте его программой set-admin-password "
                   "из папки программы test.");
inline const QString kWrongPassword = QStringLiteral("Пароль не верный!!!");

// The testing window.
inline const QString kTestingTitle = QStringLiteral("Итоговое тестирование ");
inline const QString kQuestionNumber = QStringLiteral("Вопрос №");
inline const QString kCheck = QStringLiteral("Проверить");
inline const QString kNotAllAnswered = QStringLiteral("Вы ответили не на все вопросы");
// %1: the number of questions an attempt takes.
inline const QString kTooFewQuestions =
    QStringLiteral("В банке вопросов меньше %1 вопросов, поэтому тест начать нельзя. Сообщите "
                   "об этом преподавателю.");

// A check the lab's server did not take: the answers wait on the computer.
inline const QString kAnswersKept = QStringLiteral(
    "Сервер банка вопросов сейчас не отвечает. Ваши ответы сохранены на этом компьютере и будут "
    "проверены, когда сервер ответит; оценка появится после проверки.");
// A check the server refused (an attempt it does not know); the server's words follow.
inline const QString kAnswersRefused =
    QStringLiteral("Сервер банка вопросов не принял ответы этой попытки.\n");
// The mark of a kept check, graded by the server while the window is open; the result follows.
inline const QString kKeptAnswersChecked = QStringLiteral("Сервер проверил сохранённые ответы: ");

// What follows the count of right answers in the result, by the lowest count that earns it,
// tested from the top.
struct MarkRow
{
    int from;
    int mark;
    const char *text;
};
inline constexpr std::array<MarkRow, 4> kMarks{{
    {18, 5, " правильных ответов. Ваша оценка - \"5\"!!!"},
    {15, 4, " правильных ответов. Ваша оценка - \"4\"!"},
    {10, 3, " правильных ответов. Ваша оценка - \"3\"."},
    {0, 2, " правильных ответов. Ваша оценка - \"2\"!"},
}};

// The question editor.
inline const QString kEditorTitle = QStringLiteral("Запись нового вопроса");
inline const QString kQuestion = QStringLiteral("Вопрос");
inline const QString kWrite = QStringLiteral("Записать");
inline const QString kMarkTheAnswer = QStringLiteral("Укажите правильный ответ");
inline const QString kNotAllFilled = QStringLiteral("Не все поля заполнены");
inline const QString kConfirmRemoval = QStringLiteral("Удалить запись?");
inline const QString kAnswerLetterOnly =
    QStringLiteral("В поле «Правильный ответ» пишется одна буква: A, B, C или D.");
// %1: why the row could not be stored.
inline const QString kCloseWithoutStoring =
    QStringLiteral("Изменённую строку таблицы записать не удалось:\n%1\n\nЗакрыть окно без её "
                   "записи?");

// The student's name window, asked for before an attempt when the results journal is on.
inline const QString kStudentTitle = QStringLiteral("Кто проходит тест");
inline const QString kStudentName = QStringLiteral("Фамилия и имя");
inline const QString kStudentGroup = QStringLiteral("Группа");
inline const QString kStudentNote =
    QStringLiteral("Имя, группа и оценка попадут в журнал учителя.");
inline const QString kCancel = QStringLiteral("Отмена");
inline const QString kEnterName = QStringLiteral("Введите фамилию и имя.");
inline const QString kEnterGroup = QStringLiteral("Введите группу.");

// The results program.
inline const QString kResultsTitle = QStringLiteral("Журнал результатов");
inline const QString kAllGroups = QStringLiteral("Все группы");
inline const QString kAnyDay = QStringLiteral("любой день");
inline const QString kRefresh = QStringLiteral("Обновить");
inline const QString kSaveCsv = QStringLiteral("Сохранить в CSV…");
inline const QString kSaveXlsx = QStringLiteral("Сохранить в Excel…");
// %1: how many rows the filter shows, %2: how many there are.
inline const QString kRowsShown = QStringLiteral("Показано попыток: %1 из %2");
inline const QString kNoJournal =
    QStringLiteral("В журнале нет ни одной записи. Журнал ведётся, когда в файле test.ini "
                   "стоит строка Journal=on.");

// Both the access window and the other two.
inline const QString kClose = QStringLiteral("Закрыть");

} // namespace ExamTexts
