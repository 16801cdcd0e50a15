#pragma once

// The look of a line edit that shows an input error in place of its text:
// dark red letters on a pink gradient with a red border. Shared by the
// account and change-password dialogs.
extern const char* const FieldErrorStyle;
