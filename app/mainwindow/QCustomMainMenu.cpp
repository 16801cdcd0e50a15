/*
 * Runs a frameless pop-up menu with two groups that open into sub-entries and two plain actions,
 * each of the four with a label laid over it. The groups' checked states give the height in
 * menuSize, and fitSize applies it. Showing the menu sizes it collapsed, moves the focus to an
 * entry and, without a window manager, starts trying to grab the pointer. Losing activation, or a
 * press outside during a grab, collapses it and emits signalCloseMainMenu. Entries, labels and
 * sub-entry ranges are tied together by index, so the index order must not change alone.
 */
#include "mainwindow/QCustomMainMenu.h"

#include "core/GuiUtils.h"
#include "core/Language.h"
#include "core/TestingSettings.h"
#include "log/AppLog.h"
#include "mainwindow/MainMenuStyle.h"
#include "mainwindow/QCustomMainMenuItem.h"
#include "platform/FrameMask.h"
#include "platform/WindowManager.h"
#include "ui_QCustomMainMenu.h"

#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWindow>

namespace {

// Added once to the height, so it covers the top and bottom margins together.
const int kFrameMargins = 20;
const int kTopLevelHeight = 29;
const int kSubEntryHeight = 28;

} // namespace

QCustomMainMenu::QCustomMainMenu(bool corporate, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint), corporate(corporate), ui(new Ui::QCustomMainMenuClass)
{
    m_menuWidth = 136;
    // Lets what lies behind show around the rounded corners; where the frame mask reports no
    // translucency, paintEvent fills that area instead.
    setAttribute(Qt::WA_TranslucentBackground);
    ui->setupUi(this);
    // The entry frame fills the menu with corners rounded by 7 pixels.
    frameMask = new FrameMask(this, [](int w, int h) {
        // The half-pixel inset puts the outline on pixel centres: a menu 136 wide has its frame
        // from 0.5 to 135.5.
        QPainterPath frame;
        frame.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 7, 7);
        return frame;
    });
    // setAvailableLanguages only clears these flags, so they have to start as true.
    for (bool& enabled : languageEnabled)
        enabled = true;
    for (int i = 0; i < 4; ++i) {
        entryLabels[i] = new QLabel(ui->buttonFrame);
        styleMenuLabelInitial(i, entryLabels[i]);
        // Clicks go through to the entry under the label.
        entryLabels[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    entryLabels[0]->setText(ui->menuAyuda->text());
    entryLabels[1]->setText(ui->menuConfiguracion->text());
    entryLabels[2]->setText(ui->menuCerrarSesion->text());
    entryLabels[3]->setText(ui->menuSalir->text());
    ui->menuConfiguracion->setEntryInfo(1, 1, entryLabels[1]);
    ui->menuAyuda->setEntryInfo(0, 1, entryLabels[0]);
    ui->menuCerrarSesion->setEntryInfo(2, 2, entryLabels[2]);
    ui->menuSalir->setEntryInfo(3, 2, entryLabels[3]);
    setMoveCursorAllChildren(this, true);
    // Needs the labels made above, and gives the entries their first styling through restyleAll.
    retranslate();
    grabRetry = new QTimer(this);
    grabRetry->setInterval(50);
    connect(grabRetry, &QTimer::timeout, this, &QCustomMainMenu::tryGrabPointer);
}

QCustomMainMenu::~QCustomMainMenu()
{
    // The entries are children that live until the base class destroys them, after this body, so
    // each lets go of its label before the label is deleted.
    for (int i = 0; i < 4; ++i) {
        item(i)->clearLabel();
        delete entryLabels[i];
        entryLabels[i] = nullptr;
    }
    delete ui;
}

QCustomMainMenuItem* QCustomMainMenu::item(int index) const
{
    switch (index) {
    case menuAyuda: return ui->menuAyuda;
    case menuConfiguracion: return ui->menuConfiguracion;
    case menuCerrarSesion: return ui->menuCerrarSesion;
    case menuSalir: return ui->menuSalir;
    case submenuHowto: return ui->submenuHowto;
    case submenuFAQ: return ui->submenuFAQ;
    case submenuContactar: return ui->submenuContactar;
    case submenuAvisoLegal: return ui->submenuAvisoLegal;
    case submenuSugerencias: return ui->submenuSugerencias;
    case submenuAcercaDe: return ui->submenuAcercaDe;
    case submenuMisDatos: return ui->submenuMisDatos;
    case submenuContrasena: return ui->submenuContrasena;
    case submenuBiblioteca: return ui->submenuBiblioteca;
    case submenuPreferencias: return ui->submenuPreferencias;
    case submenuConexion: return ui->submenuConexion;
    default: break;
    }
    // An index outside the cases gives null. styleEntry and setEntryEnabled check for it; the
    // loops over entries do not, and rely on staying inside the known range.
    AppLog::instance()->system()->warn("ERROR: Unknown menu entry!");
    return nullptr;
}

QWidget* QCustomMainMenu::entry(int index) const
{
    return item(index);
}

// Does not validate: whatever is not 0 to 3 counts as a sub-entry.
int QCustomMainMenu::entryKind(int index)
{
    if (index == 0 || index == 1)
        return GroupHeader;
    if (index == 2 || index == 3)
        return TopLevelAction;
    return SubEntry;
}

void QCustomMainMenu::setMenuWidth(int width)
{
    // The stored width already includes the extra for the screen's resolution, so callers pass the
    // plain width; passing the stored one back would add the extra twice.
    m_menuWidth = width + dpiExtraSize();
    setMinimumWidth(m_menuWidth);
}

QSize QCustomMainMenu::menuSize(bool collapsed) const
{
    // The corporate menu counts two entries because hideCorporateEntries takes away the other two.
    // Collapsed, the full menu is 20 + 29 * 4 = 136 high and the corporate one 78; opening Ayuda
    // in the full menu adds 28 * 6, giving 304. The 6 and 5 below must follow the number of
    // sub-entries in each group.
    const int topLevel = corporate ? 2 : 4;
    int subEntries = 0;
    if (!collapsed) {
        if (ui->menuAyuda->isChecked())
            subEntries += 6;
        if (ui->menuConfiguracion->isChecked())
            subEntries += 5;
    }
    const QSize size(m_menuWidth, kFrameMargins + kTopLevelHeight * topLevel + kSubEntryHeight * subEntries);
    AppLog::instance()->system()->debug(
        QStringLiteral("NSubItems %3 Size X=%1 Y=%2").arg(size.width()).arg(size.height()).arg(subEntries));
    return size;
}

void QCustomMainMenu::fitSize(bool collapsed)
{
    const QSize size = menuSize(collapsed);
    // The minimum comes first because resize cannot go below it: a menu shrinking from 304 to 136
    // would otherwise stay at 304.
    setMinimumHeight(size.height());
    resize(size);
    // On a visible menu this paints at once, which also puts the labels in place, since paintEvent
    // sets their geometry.
    repaint();
    AppLog::instance()->system()->debug(QStringLiteral("Menu: Resize to %1 %2").arg(size.width()).arg(size.height()));
}

// Lowers the minimum height but leaves the window at its present size; fitSize has to follow for
// the menu to shrink.
void QCustomMainMenu::collapseAll()
{
    for (int i = submenuHowto; i < EntryCount; ++i)
        item(i)->hide();
    ui->menuConfiguracion->setChecked(false);
    ui->menuAyuda->setChecked(false);
    styleEntry(menuConfiguracion, GroupHeader, false, -1, 0);
    styleEntry(menuAyuda, GroupHeader, false, -1, 0);
    setMinimumHeight(menuSize(true).height());
}

void QCustomMainMenu::collapseAndFit()
{
    collapseAll();
    fitSize(true);
}

// position counts from 0 within the group and count is the group's size, so submenuAcercaDe gets 5
// of 6. Top-level entries pass -1 and 0.
void QCustomMainMenu::styleEntry(int index, int kind, bool checked, int position, int count)
{
    QCustomMainMenuItem* button = item(index);
    if (!button)
        return;
    if (kind == GroupHeader)
        button->setIcon(QIcon(checked ? QStringLiteral(":/root/resources/img/arrow_down_scrollbar.png")
                                      : QStringLiteral(":/root/resources/img/arrow_right_scrollbar.png")));
    styleMenuEntry(button, entryLabel(index), index, kind, checked, position, count, button->isHovered());
}

void QCustomMainMenu::restyleAll(bool hideSubEntries, bool keepChecked)
{
    // Only the look depends on keepChecked: with false an open group is drawn as closed while its
    // button stays checked.
    auto checked = [&](int index) { return keepChecked && item(index)->isChecked(); };
    styleEntry(menuConfiguracion, GroupHeader, checked(menuConfiguracion), -1, 0);
    styleEntry(menuAyuda, GroupHeader, checked(menuAyuda), -1, 0);
    styleEntry(menuCerrarSesion, TopLevelAction, false, -1, 0);
    styleEntry(menuSalir, TopLevelAction, false, -1, 0);
    for (int i = submenuHowto; i <= submenuAcercaDe; ++i)
        styleEntry(i, SubEntry, checked(i), i - submenuHowto, 6);
    for (int i = submenuMisDatos; i <= submenuConexion; ++i)
        styleEntry(i, SubEntry, checked(i), i - submenuMisDatos, 5);
    if (hideSubEntries) {
        for (int i = submenuHowto; i < EntryCount; ++i)
            item(i)->hide();
    }
}

void QCustomMainMenu::refreshLabelStyles()
{
    for (int i = 0; i < 4; ++i)
        styleMenuLabel(entryLabels[i], i, entryKind(i), item(i)->isEnabled(), false);
}

void QCustomMainMenu::setEntryEnabled(int index, bool enabled)
{
    QCustomMainMenuItem* button = item(index);
    if (!button)
        return;
    button->setEnabled(enabled);
    styleMenuLabelEnabled(button, entryLabel(index), index, enabled, button->isHovered());
    int first = -1, last = -1;
    if (index == menuAyuda) {
        first = submenuHowto;
        last = submenuAcercaDe;
    } else if (index == menuConfiguracion) {
        first = submenuMisDatos;
        last = submenuConexion;
    }
    // An entry without a group leaves first and last at -1; without the test on first the loop
    // would run once and use the null that item(-1) returns.
    for (int i = first; first >= 0 && i <= last; ++i) {
        // Disabling a group also hides its sub-entries, but enabling it does not show them again.
        item(i)->setEnabled(enabled);
        if (!enabled)
            item(i)->hide();
    }
}

void QCustomMainMenu::hideCorporateEntries()
{
    if (!corporate)
        return;
    // The labels are children of the button frame, not of their entries, so hiding an entry leaves
    // its label on screen unless that is hidden too.
    ui->menuConfiguracion->hide();
    entryLabels[1]->hide();
    ui->menuCerrarSesion->hide();
    entryLabels[2]->hide();
    ui->submenuConexion->hide();
}

void QCustomMainMenu::setAvailableLanguages(bool catalan, bool spanish, bool english, bool russian, bool italian)
{
    AppLogger* log = AppLog::instance()->system();
    // Indexed by Language::LangEnum, whose order differs from that of the parameters. Slot 0
    // belongs to none of the five languages and stays true. The testing list below can only add
    // languages, never take one away.
    bool available[6] = { true, spanish, english, catalan, russian, italian };
    for (Language::LangEnum language : TestingSettings::instance()->enabledLanguages()) {
        switch (language) {
        case Language::Catalan:
        case Language::Spanish:
        case Language::English:
        case Language::Russian:
        case Language::Italian:
            available[language] = true;
            break;
        default:
            log->error("Testing: Unknown language to be enabled");
            break;
        }
        log->debug(QStringLiteral("Testing: Enabling language [%1]").arg(languageCode(language)));
    }
    static const struct { Language::LangEnum language; const char* message; } order[] = {
        { Language::Catalan, "Catalan language is unavailable" },
        { Language::Italian, "Italian language is unavailable" },
        { Language::Spanish, "Spanish language is unavailable" },
        { Language::English, "English language is unavailable" },
        { Language::Russian, "Russian language is unavailable" },
    };
    for (const auto& row : order) {
        if (!available[row.language]) {
            languageEnabled[row.language] = false;
            log->debug(row.message);
        }
    }
    // The range test keeps the index inside the array. A current language that is unavailable is
    // only logged; it stays selected.
    const Language::LangEnum current = Language::instance()->language();
    if (current > 0 && current < 6 && !available[current])
        log->error("Testing: Disabled requested language although it was the default one");
}

void QCustomMainMenu::retranslate()
{
    // Rewrites the entries' texts, so the labels are copied and the log-out text is set after it.
    // The restyling at the end keeps open groups looking open.
    ui->retranslateUi(this);
    entryLabels[1]->setText(ui->menuConfiguracion->text());
    entryLabels[0]->setText(ui->menuAyuda->text());
    // The log-out entry has its own text in the menu's context.
    const QString logout = tr("Cerrar sesión");
    ui->menuCerrarSesion->setText(logout);
    entryLabels[2]->setText(logout);
    entryLabels[3]->setText(ui->menuSalir->text());
    restyleAll(false, true);
}

bool QCustomMainMenu::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowDeactivate:
        // Collapses before the signal, so whoever handles it finds the menu already at its closed
        // size.
        collapseAndFit();
        emit signalCloseMainMenu();
        break;
    case QEvent::Show:
    case QEvent::Hide:
        // However it went (Escape too), the menu opens again collapsed.
        if (event->type() == QEvent::Hide && !event->spontaneous())
            collapseAll();
        // Drops the layout's cached sizes, so that sub-entries just hidden no longer count when
        // the menu is fitted; the second call does the same for the new size.
        layout()->invalidate();
        fitSize(true);
        layout()->invalidate();
        // Not the desktop's own hiding (a minimised group): the menu stays
        // open for Qt then.
        if (event->type() == QEvent::Hide && !event->spontaneous())
            emit signalMenuHidden();
        if (event->type() == QEvent::Show) {
            focusFirstEntry();
            grabPointerIfUnmanaged();
        }
        else
            releasePointer();
        break;
    default:
        break;
    }
    return QDialog::event(event);
}

void QCustomMainMenu::focusFirstEntry()
{
    // The dialog would hand the keyboard back to the entry last left with
    // the arrows, Space then choosing it (even "Salir").
    for (int index : { menuAyuda, menuConfiguracion, menuCerrarSesion, menuSalir }) {
        QCustomMainMenuItem* entry = item(index);
        // isVisibleTo asks whether the entry would show within the menu, whatever the state of the
        // menu's own window. Entries hidden in the corporate menu are passed over; if none
        // qualifies, the focus stays where it was.
        if (entry->isVisibleTo(this) && entry->isEnabled() && entry->focusPolicy() != Qt::NoFocus) {
            entry->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void QCustomMainMenu::paintEvent(QPaintEvent* event)
{
    const int lift = corporate ? 5 : 9;
    for (int i = 0; i < 4; ++i) {
        QRect area = item(i)->geometry();
        // setTop moves the top edge and leaves the bottom: with a lift of 9, an entry at 40 and 29
        // high gives a label at 31 and 38 high.
        area.setTop(area.top() - lift);
        entryLabels[i]->setGeometry(area);
    }
    if (!frameMask->translucent()) {
        QPainter under(this);
        under.fillRect(rect(), FrameMask::edgeColour());
    }
    QDialog::paintEvent(event);
}

void QCustomMainMenu::mousePressEvent(QMouseEvent* event)
{
    // During a grab, presses elsewhere on the screen arrive here too, with a position outside the
    // menu. They close it by the same steps as a lost activation.
    if (pointerGrabbed && !rect().contains(event->pos())) {
        event->accept();
        collapseAndFit();
        emit signalCloseMainMenu();
        return;
    }
    QDialog::mousePressEvent(event);
}

void QCustomMainMenu::grabPointerIfUnmanaged()
{
    // Ends a grab or a retry left from an earlier showing before the tries are counted anew. With
    // a window manager there is no grab, and closing on a click elsewhere rests on
    // WindowDeactivate.
    releasePointer();
    if (windowManagerRuns())
        return;
    // Not at once: the click that opened the menu is still being handled,
    // and the toolkit lets go of the pointer at its end.
    grabTries = 0;
    grabRetry->start();
}

// Called on each tick of grabRetry until the grab succeeds. A menu that is hidden or has no window
// handle ends the tries at once; otherwise 40 are made, about two seconds at 50 ms each.
void QCustomMainMenu::tryGrabPointer()
{
    // The grab holds only once the menu's window is on the screen.
    if (!isVisible() || !windowHandle() || ++grabTries > 40) {
        grabRetry->stop();
        return;
    }
    pointerGrabbed = windowHandle()->setMouseGrabEnabled(true);
    if (pointerGrabbed)
        grabRetry->stop();
    else if (!grabRetry->isActive())
        grabRetry->start();
}

void QCustomMainMenu::releasePointer()
{
    // Stopped even when nothing is grabbed yet, or a tick still to come could take the pointer
    // after a release.
    grabRetry->stop();
    if (pointerGrabbed && windowHandle())
        windowHandle()->setMouseGrabEnabled(false);
    pointerGrabbed = false;
}
