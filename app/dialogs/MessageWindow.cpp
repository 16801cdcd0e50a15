#include "dialogs/MessageWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/GuiUtils.h"

MessageWindow::MessageWindow(MessageType type, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , m_type(type)
{
    setUp();
}

MessageWindow::MessageWindow(MessageType type, const QString& title, const QString& text, QWidget* parent,
                             Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , m_type(type)
    , m_title(title)
    , m_text(text)
{
    setUp();
}

void MessageWindow::setUp()
{
    setObjectName(QStringLiteral("MessageWindowClass"));
    setWindowTitle(QCoreApplication::translate("MessageWindowClass", "Error de Zelto"));
    setWindowModality(Qt::WindowModal);

    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("labelTitle"));
    m_titleLabel->setStyleSheet(QStringLiteral("font-size: 20px;"));
    m_textLabel = new QLabel(this);
    m_textLabel->setObjectName(QStringLiteral("labelText"));
    m_textLabel->setWordWrap(true);
    m_textLabel->setStyleSheet(QStringLiteral("font-size: 12px;"));
    m_acceptButton = new QPushButton(QCoreApplication::translate("MessageWindowClass", "Aceptar"), this);
    m_acceptButton->setObjectName(QStringLiteral("pushButtonAccept"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_acceptButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_textLabel, 1);
    layout->addLayout(buttons);

    m_resultCode = 0;
    connect(m_acceptButton, &QPushButton::clicked, this, &QDialog::close);
    if (m_type == NewPasswordSent) {
        m_titleLabel->setText(m_title);
        m_textLabel->setText(m_text);
        setFixedSize(497, 180);
    } else {
        setMinimumWidth(497);
        adjustSize();
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

    setMoveCursor(this, true);
    // A wait cursor that the caller set before opening the message must not
    // stay over it.
    QApplication::restoreOverrideCursor();
}
