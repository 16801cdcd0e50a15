/*
 * Holds the style sheet for a line edit in error: red text on a pink gradient inside a rounded red
 * border.
 */
#include "dialogs/FieldErrorLook.h"

const char* const FieldErrorStyle =
    "QLineEdit{font-family: Arial, Sans-serif;min-height: 24px;border: 1px solid rgb(194,58,64);border-radius: 5px;"
    "padding: 0px 10px 1px 10px;font-size: 11px;color: #c80b0b;background-color: qlineargradient(spread:pad, x1:0, "
    "y1:0, x2:0, y2:1, stop:0 rgba(175, 128, 127, 255), stop:0.289773 rgba(238, 174, 173, 255), stop:1 rgba(238, "
    "174, 173, 255));}";
