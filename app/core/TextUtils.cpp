/*
 * Checks form input and cleans text in place, without shared state; the last two functions rewrite
 * the caller's string.
 */
#include "core/TextUtils.h"

#include <QRegularExpression>
#include <QString>

bool isValidPassword(const QString& text)
{
    return text.length() > 5;
}

bool isValidEmail(const QString& text)
{
    // Anchoring makes the whole trimmed text match; "a@b" fails because the host needs at least
    // one dot.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        "[a-zA-Z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[a-zA-Z0-9!#$%&'*+/=?^_`{|}~-]+)*"
        "@([a-zA-Z0-9]([a-zA-Z0-9-]*[a-zA-Z0-9])?\\.)+[a-zA-Z0-9]([a-zA-Z0-9-]*[a-zA-Z0-9])?")));
    return pattern.match(text.trimmed()).hasMatch();
}

namespace {

bool isEscaped(ushort code)
{
    return code <= 0x07 || (code >= 0x0A && code <= 0x1F) || (code >= 0x7F && code <= 0x84)
        || (code >= 0x86 && code <= 0x9F);
}

} // namespace

void escapeControlCharacters(QString& text)
{
    bool any = false;
    // This pass only looks, so text with nothing to escape returns without a new string being
    // built.
    for (const QChar c : qAsConst(text)) {
        if (isEscaped(c.unicode())) {
            any = true;
            break;
        }
    }
    if (!any)
        return;
    QString escaped;
    escaped.reserve(text.size() + 16);
    for (const QChar c : qAsConst(text)) {
        const ushort code = c.unicode();
        // For example, U+001F becomes "&#x1f;".
        if (isEscaped(code))
            escaped += QStringLiteral("&#x") + QString::number(code, 16) + QLatin1Char(';');
        else
            escaped += c;
    }
    text = escaped;
}

void joinLines(QString& text)
{
    // Pairs go before single characters, or one CR LF would turn into two blanks.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1String("\n\r"), QLatin1String(" "));
    for (const QChar lineEnd : { QChar(u'\n'), QChar(u'\r'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator) })
        text.replace(lineEnd, QLatin1Char(' '));
}
