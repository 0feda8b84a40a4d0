#pragma once

// The sections beyond the course menu: pages of their chapters, reached from the chapter's last
// menu section by its "next" chain and from the chapter's self-test, never from the menu. The
// page checker (course/tools/check.py, EXTRA_SECTIONS) holds the same list in the same order.
struct ExtraSection
{
    const char *path; // under the course root
    const char *caption;
};

inline constexpr ExtraSection kExtraSections[] = {
    {"/teoria/2/2.6.html", "ПРИМЕЧАНИЯ И ЗАМЕТКИ"},
    {"/teoria/3/3.8.html", "УСЛОВНОЕ ФОРМАТИРОВАНИЕ"},
    {"/teoria/3/3.9.html", "ПАРАМЕТРЫ СТРАНИЦЫ И ПЕЧАТЬ"},
    {"/teoria/6/6.8.html", "ТЕКСТОВЫЕ ФУНКЦИИ"},
    {"/teoria/6/6.9.html", "ФУНКЦИИ ДАТЫ И ВРЕМЕНИ"},
    {"/teoria/6/6.10.html", "ПОИСК ЗНАЧЕНИЙ В ТАБЛИЦАХ"},
    {"/teoria/7/7.4.html", "ТЕКСТ ПО СТОЛБЦАМ И МГНОВЕННОЕ ЗАПОЛНЕНИЕ"},
    {"/teoria/8/8.8.html", "ПРОВЕРКА ВВОДИМЫХ ДАННЫХ"},
    {"/teoria/8/8.9.html", "ПРОМЕЖУТОЧНЫЕ ИТОГИ И ГРУППИРОВКА"},
    {"/teoria/11/11.9.html", "МАКРОСЫ"},
};
