#pragma once

#include "worksheet.h"

#include <QString>

// The exercise on the worksheet: a list of specialities into A1..A10 and "Далее", then the fees
// into B1..B10 and the currency-format button, then a last "Далее". The instruction the student
// reads is at the same time where the task stands.
class Task
{
public:
    enum class Stage { Instruction1, Instruction2, Final };

    // What a press did, for the window to show.
    enum class Outcome {
        Nothing,        // no change and no message
        Incomplete,     // a range has empty cells: report it, nothing has changed
        NewInstruction, // the instruction (and the currency button) to be shown anew
        End             // the task is over: the window closes
    };

    // Every word the student reads, the window's captions among them: the instructions name
    // the "Далее" button, so its caption and theirs are spelled in one place.
    static QString windowTitle();
    static QString heading();
    static QString nextCaption();
    static QString instructionFor(Stage stage);
    static QString currencySuffix();
    static QString incompleteMessage();

    Stage stage() const { return m_stage; }
    QString instruction() const { return instructionFor(m_stage); }
    bool currencyEnabled() const { return m_stage != Stage::Final; }

    // "Далее".
    Outcome next(const Worksheet &sheet);
    // The currency-format button: the suffix on B1..B10, once, when all of them are filled.
    Outcome currencyFormat(Worksheet &sheet);
    // The percent-style button: the suffix on every filled cell, again on every press.
    static void percentStyle(Worksheet &sheet);

private:
    Stage m_stage = Stage::Instruction1;
};
