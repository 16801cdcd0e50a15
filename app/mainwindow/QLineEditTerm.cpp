#include "mainwindow/QLineEditTerm.h"

#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QValidator>

#include "core/Language.h"
#include "core/TextUtils.h"
#include "log/AppLog.h"

namespace {

// Takes every text; what it changes, the field shows at once.
class LineJoiner : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override
    {
        joinLines(input);
        position = qMin(position, input.size());
        return Acceptable;
    }
};

} // namespace

QLineEditTerm::QLineEditTerm(QWidget* parent)
    : QComboBox(parent)
{
}

bool QLineEditTerm::event(QEvent* event)
{
    if (!event) {
        AppLog::instance()->system()->fatal(QStringLiteral("QEvent pointer is null"));
        return false;
    }
    if (event->type() == QEvent::ToolTip) {
        AppLogger* log = AppLog::instance()->system();
        const QRect contents = contentsRect();
        const QPoint mouse = mapFromGlobal(QCursor::pos());
        log->debug(QStringLiteral("Mouse position = [%1, %2]").arg(mouse.x()).arg(mouse.y()));
        QString tip;
        if (mouse.x() > contents.width() - ArrowZoneWidth) {
            tip = tr("Mostrar histórico de búsquedas");
            log->debug(QStringLiteral("Using right-sided tooltip"));
        } else {
            tip = tr("Escribe aquí la palabra a buscar");
            log->debug(QStringLiteral("Using left-sided tooltip"));
        }
        log->debug(QStringLiteral("Set lineEditTerm tooltip to [") + tip + QStringLiteral("], lang = ")
                   + languageCode(Language::instance()->language()));
        setToolTip(tip);
    }
    return QComboBox::event(event);
}

void QLineEditTerm::keepOneLine()
{
    setValidator(new LineJoiner(this));
}

void QLineEditTerm::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    // Back from a dialog, the menu, another window, a Tab or the program's
    // own call: the word shown is selected. A click places the cursor, and a
    // closed history list leaves the text as the user was editing it. The
    // window's activation can come after the first keys typed into it
    // (a click into an inactive window, then typing at once): what the user
    // typed then is kept, not selected for the next key to replace.
    const Qt::FocusReason reason = event->reason();
    if (!lineEdit() || reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason)
        return;
    if (reason == Qt::ActiveWindowFocusReason && lineEdit()->isModified())
        return;
    lineEdit()->selectAll();
}
