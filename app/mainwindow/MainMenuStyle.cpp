/*
 * Builds the style sheets of the main menu's buttons and of the labels laid over them. Text
 * templates are filled with colours and indents chosen by kind, position, state and interface
 * language. For kinds 1 and 2 the label carries the visible text while the button is enabled, and
 * the button's own text takes over when it is disabled, so the two sheets must change together.
 */
#include "mainwindow/MainMenuStyle.h"

#include "core/Language.h"

#include <QLabel>
#include <QPushButton>
#include <QString>

namespace {

// The numbered places are filled by arg() and the MY_ words by replacement afterwards; both sets
// must match menuEntryStyleSheet().
const char* const kEntryTemplate =
    "QPushButton {\n"
    "    MY_TOP_BORDER\n"
    "    MY_BOTTOM_BORDER\n"
    "    %6\n"
    "    text-align: left;\n"
    "    color: %1;\n"
    "    background-color: %2;\n"
    "    font-family: Arial, Sans-serif;\n"
    "    MY_FONT_SIZE\n"
    "    font-weight:bold;\n"
    "    padding-top: 5px;\n"
    "    padding-left: %7px;\n"
    "    border-radius: 0px;\n"
    "}\n"
    "QPushButton:checked {\n"
    "    color: %4;\n"
    "}\n"
    "QPushButton::hover {\n"
    "    color: %4;\n"
    "    background-color: %5;\n"
    "    MY_HOVER_BORDER\n"
    "    %6\n"
    "}\n"
    "QPushButton::item {\n"
    "    padding: 6px 14px;\n"
    "}\n"
    "QPushButton::item:selected {\n"
    "    color: %3;\n"
    "    background-color: #CFCFCF;\n"
    "}\n"
    "QPushButton:disabled {\n"
    "    color: %3;\n"
    "}\n";

const char* const kLabelTemplate =
    "QLabel {color: %1;border: none;background-color: rgba(0, 0, 0, 0);text-align: left; font-family: Arial, "
    "Sans-serif;font-size:12px;font-weight:bold;padding-top: 7px;padding-left: %2px;border-radius: 0px; }";

const char* const kFirstTopBorder =
    "border-style:solid; border-left-width:0px; border-right-width:0px; border-bottom-width:0px; "
    "border-top-width:2px; border-top-color:rgb(114, 114, 114);";
const char* const kLastBottomBorder =
    "border-style:solid; border-left-width:0px; border-right-width:0px; border-top-width:0px; "
    "border-bottom-width:2px; border-bottom-color:rgb(215, 215, 215);";

bool russian() { return Language::instance()->language() == Language::Russian; }

} // namespace

bool isGroupHeader(int index)
{
    return index == 0 || index == 1;
}

int menuLabelIndent(int index)
{
    // Actions sit ten pixels left of the other entries, and Russian moves everything ten further
    // left: index 2 gets 17 or 7, index 0 gets 27 or 17.
    const bool action = index == 2 || index == 3;
    if (russian())
        return action ? 7 : 17;
    return action ? 17 : 27;
}

QString menuLabelStyleSheet(const QString& colour, int indent)
{
    return QString::fromLatin1(kLabelTemplate).arg(colour).arg(indent);
}

void styleMenuLabelInitial(int index, QLabel* label)
{
    // Takes no state, so it paints the label as enabled and not hovered.
    if (label)
        label->setStyleSheet(menuLabelStyleSheet(QStringLiteral("rgb(51, 51, 51)"), menuLabelIndent(index)));
}

void styleMenuLabel(QLabel* label, int index, int kind, bool enabled, bool hovered)
{
    // Other kinds show their own button text and leave the label as it is.
    if (!label || (kind != 1 && kind != 2))
        return;
    // Disabled outranks hovered: the label turns transparent, and the grey text from the button's
    // disabled rule shows through in its place.
    const QString colour = !enabled ? QStringLiteral("rgba(0, 0, 0, 0)")
                           : hovered ? QStringLiteral("rgb(205, 68, 56)")
                                     : QStringLiteral("rgb(51, 51, 51)");
    label->setStyleSheet(menuLabelStyleSheet(colour, menuLabelIndent(index)));
}

void styleMenuLabelEnabled(QPushButton*, QLabel* label, int index, bool enabled, bool hovered)
{
    // The kind worked out here is 1 or 2, so styleMenuLabel() skips only a null label.
    styleMenuLabel(label, index, (index == 2 || index == 3) ? 2 : 1, enabled, hovered);
}

QString menuEntryStyleSheet(int kind, bool checked, int position, int count)
{
    const QString indent = QString::number(russian() ? 10 : 20);
    const bool subEntry = kind == 3;
    // Headers and top-level actions show their text through the label laid
    // over them; enabled, their own text stays unpainted, or it shows as a
    // pale copy beside the label's.
    // Each arg() replaces every occurrence of the lowest placeholder left.
    QString sheet = QString::fromLatin1(kEntryTemplate)
                        .arg(subEntry ? (checked ? "rgb(246, 246, 246)" : "rgb(51, 51, 51)") : "rgba(0, 0, 0, 0)")
                        .arg(subEntry ? "rgb(175, 175, 175)" : "rgba(0, 0, 0, 0)")
                        .arg("rgb(136, 136, 136)")
                        .arg(subEntry ? "rgb(246, 246, 246)" : "rgba(0, 0, 0, 0)")
                        .arg(subEntry ? "rgb(195, 195, 195)" : "rgb(207, 207, 207)")
                        .arg(QString())
                        .arg(indent);
    // Only sub-entries get a font size and separator lines; for the rest MY_FONT_SIZE is stripped
    // at the end.
    if (!subEntry) {
        sheet.replace(QLatin1String("MY_TOP_BORDER"), QLatin1String("border:none;"));
    } else {
        const bool first = position == 0;
        const bool last = position == count - 1;
        sheet.replace(QLatin1String("MY_FONT_SIZE"), QLatin1String("font-size: 11px;"));
        if (first)
            sheet.replace(QLatin1String("MY_TOP_BORDER"), QLatin1String(kFirstTopBorder));
        if (last)
            sheet.replace(QLatin1String("MY_BOTTOM_BORDER"), QLatin1String(kLastBottomBorder));
        // Of three sub-entries, position 0 draws the top line, position 1 has no border and
        // position 2 draws the bottom line.
        if (!first && !last)
            sheet.replace(QLatin1String("MY_TOP_BORDER"), QLatin1String("border:none;"));
    }
    // Any word still unfilled must go, as it is not valid style sheet syntax.
    for (const char* name : { "MY_TOP_BORDER", "MY_BOTTOM_BORDER", "MY_HOVER_BORDER", "MY_FONT_SIZE" })
        sheet.remove(QLatin1String(name));
    return sheet;
}

void styleMenuEntry(QPushButton* button, QLabel* label, int index, int kind, bool checked, int position, int count,
                    bool hovered)
{
    if (!button)
        return;
    button->setStyleSheet(menuEntryStyleSheet(kind, checked, position, count));
    // The enabled state is read at this moment, so set it on the button before calling, and call
    // again after it changes, or the label keeps the old colour.
    styleMenuLabel(label, index, kind, button->isEnabled(), hovered);
}
