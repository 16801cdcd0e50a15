// The main menu in the window: built under the menu button in use, opened
// and closed with its pressed twin, groups expanded and collapsed, and the
// entries enabled for the log-in state and the online or offline mode.
#include "mainwindow/MainWindow.h"

#include "core/Settings.h"
#include "dialogs/DialogKeyboard.h"
#include "log/AppLog.h"
#include "mainwindow/QCustomMainMenu.h"
#include "offline/ManagerOffline.h"
#include "offline/Updater.h"
#include "services/Analytics.h"
#include "ui_MainWindow.h"

#include <QCursor>
#include <QLayout>
#include <QPushButton>
#include <QTimer>

using Menu = QCustomMainMenu;

void MainWindow::buildMainMenu()
{
    delete mainMenuPopup;
    mainMenuPopup = new QCustomMainMenu(Settings::instance()->isCorporate(), this);
    Menu* menu = mainMenuPopup;
    menu->retranslate();
    menu->setMenuWidth(136);
    connect(menu, &QCustomMainMenu::signalCloseMainMenu, this, &MainWindow::slotCloseMainMenu);
    connect(menu, &QCustomMainMenu::signalMenuHidden, this, &MainWindow::slotMainMenuHidden);
    menu->setAvailableLanguages(true, true, true, true, false);
    menu->restyleAll(true, false);

    auto button = [menu](int index) { return static_cast<QPushButton*>(menu->entry(index)); };
    connect(button(Menu::menuAyuda), &QPushButton::clicked, this, &MainWindow::slotNewMenuCollapsibleHelp);
    connect(button(Menu::menuConfiguracion), &QPushButton::clicked, this,
            &MainWindow::slotNewMenuCollapsibleConfiguration);
    static const struct { int index; void (MainWindow::*slot)(); } wiring[] = {
        { Menu::submenuSugerencias, &MainWindow::slotMenuSendFeedback },
        { Menu::submenuHowto, &MainWindow::slotMenuHowto },
        { Menu::submenuFAQ, &MainWindow::slotMenuFAQ },
        { Menu::submenuContactar, &MainWindow::slotMenuContact },
        { Menu::submenuAvisoLegal, &MainWindow::slotMenuTermsAndConditions },
        { Menu::submenuAcercaDe, &MainWindow::slotMenuAbout },
        { Menu::submenuMisDatos, &MainWindow::slotMenuMyAccount },
        { Menu::submenuContrasena, &MainWindow::slotMenuChangePassword },
        { Menu::submenuBiblioteca, &MainWindow::slotMenuContents },
        { Menu::submenuPreferencias, &MainWindow::slotMenuSettings },
        { Menu::submenuConexion, &MainWindow::slotMenuConnectionOptions },
        { Menu::menuSalir, &MainWindow::slotMenuCloseZelto },
        { Menu::menuCerrarSesion, &MainWindow::slotMenuCloseSession },
    };
    for (const auto& row : wiring)
        connect(button(row.index), &QPushButton::clicked, this, row.slot);

    menu->hideCorporateEntries();
    menu->layout()->invalidate();
    menu->collapseAndFit();
    if (loggedOut)
        refreshMenuState(LoggedOut);
}

// The frame pair serves while either of its buttons is shown; otherwise
// the pair of the search page does. Asked whether shown rather than
// visible, so that the answer holds while the window itself is hidden.
QPushButton* MainWindow::menuAnchorButton() const
{
    const bool framePair = !menuButton->isHidden() || !menuButtonPressed->isHidden();
    return framePair ? menuButton : ui->pushButtonMainMenu;
}

QPushButton* MainWindow::menuPressedButton() const
{
    const bool framePair = !menuButton->isHidden() || !menuButtonPressed->isHidden();
    return framePair ? menuButtonPressed : ui->pushButtonMainMenuPressed;
}

void MainWindow::hideMainMenu()
{
    mainMenuPopup->collapseAll();
    // Hidden, the menu puts the buttons back (slotMainMenuHidden).
    mainMenuPopup->hide();
    restoreMenuButtons();
}

void MainWindow::restoreMenuButtons()
{
    menuButtonsSettle->stop();
    QPushButton* anchor = menuAnchorButton();
    QPushButton* pressed = menuPressedButton();
    pressed->hide();
    anchor->show();
    DialogKeyboard::activateIfNoneActive(this);
    restoreKeyboardAfterPopUp();
}

void MainWindow::closeMainMenu()
{
    if (mainMenuPopup && !mainMenuPopup->isHidden())
        hideMainMenu();
}

bool MainWindow::pointerOnPressedMenuButton() const
{
    const QPushButton* pressed = menuPressedButton();
    return !pressed->isHidden() && pressed->rect().contains(pressed->mapFromGlobal(QCursor::pos()));
}

void MainWindow::setMenuButtonsSettleMsecs(int msecs)
{
    menuButtonsSettle->setInterval(msecs);
}

void MainWindow::slotShowMainMenu()
{
    if (!mainMenuPopup)
        return;
    if (mainMenuPopup->isVisible()) {
        hideMainMenu();
        return;
    }
    menuButtonsSettle->stop();
    const QSize size = mainMenuPopup->menuSize(true);
    mainMenuPopup->refreshLabelStyles();
    mainMenuPopup->show();
    QPushButton* anchor = menuAnchorButton();
    QPushButton* pressed = menuPressedButton();
    const QPoint corner = anchor->mapToGlobal(QPoint(anchor->width() - size.width(), anchor->height() + 5));
    anchor->hide();
    pressed->show();
    mainMenuPopup->setGeometry(QRect(corner, size));
    // Shown again, the menu keeps its old place in the stack; the window
    // raised since (by a search) would cover it.
    mainMenuPopup->raise();
    mainMenuPopup->activateWindow();
    AppLog::instance()->system()->debug(
        QStringLiteral("ShowMenu: Set window size to %1 %2").arg(size.width()).arg(size.height()));
}

void MainWindow::slotPressCloseMenuButton()
{
    // Also with the menu already gone: the click that took its activation
    // lands here, and leaves the buttons closed.
    if (mainMenuPopup && mainMenuPopup->isVisible())
        hideMainMenu();
    else
        restoreMenuButtons();
}

void MainWindow::slotCloseMainMenu()
{
    if (!mainMenuPopup || !mainMenuPopup->isVisible())
        return;
    // A click on the pressed button takes the activation before it arrives
    // there: the button keeps its look a moment so that the click closes
    // the menu rather than opening it again.
    settleMenuButtons = pointerOnPressedMenuButton();
    mainMenuPopup->collapseAll();
    mainMenuPopup->close();
    settleMenuButtons = false;
}

void MainWindow::slotMainMenuHidden()
{
    if (settleMenuButtons)
        menuButtonsSettle->start();
    else
        restoreMenuButtons();
}

void MainWindow::slotMenuButtonsSettled()
{
    if (!mainMenuPopup || mainMenuPopup->isVisible())
        return;
    // The click is still under way: its release closes.
    if (menuPressedButton()->isDown()) {
        menuButtonsSettle->start();
        return;
    }
    restoreMenuButtons();
}

void MainWindow::slotNewMenuCollapsibleHelp(bool checked)
{
    for (int i = Menu::submenuHowto; i <= Menu::submenuAcercaDe; ++i)
        mainMenuPopup->entry(i)->setVisible(checked);
    mainMenuPopup->styleEntry(Menu::menuAyuda, Menu::GroupHeader, checked, -1, 0);
    mainMenuPopup->fitSize(false);
}

void MainWindow::slotNewMenuCollapsibleConfiguration(bool checked)
{
    for (int i = Menu::submenuMisDatos; i <= Menu::submenuConexion; ++i)
        mainMenuPopup->entry(i)->setVisible(checked);
    mainMenuPopup->styleEntry(Menu::menuConfiguracion, Menu::GroupHeader, checked, -1, 0);
    mainMenuPopup->fitSize(false);
}

void MainWindow::refreshMenuState(MenuState state)
{
    if (mainMenuPopup) {
        Menu* menu = mainMenuPopup;
        const bool loggedIn = state == LoggedIn;
        const bool corporate = state == Corporate;
        menu->setEntryEnabled(Menu::menuAyuda, true);
        menu->setEntryEnabled(Menu::menuConfiguracion, !corporate);
        for (int index : { Menu::submenuMisDatos, Menu::submenuContrasena, Menu::submenuBiblioteca })
            menu->setEntryEnabled(index, loggedIn);
        menu->setEntryEnabled(Menu::submenuPreferencias, true);
        menu->setEntryEnabled(Menu::submenuConexion, !corporate);
        menu->setEntryEnabled(Menu::menuCerrarSesion, loggedIn);
        menu->setEntryEnabled(Menu::menuSalir, true);
        if (corporate) {
            for (int index : { Menu::menuConfiguracion, Menu::menuCerrarSesion }) {
                menu->entry(index)->hide();
                menu->entryLabel(index)->hide();
            }
        }
    }
    updateOnlineOfflineControls();
}

void MainWindow::updateOnlineOfflineControls()
{
    const bool offline = ManagerOffline::instance()->isOfflineMode();
    ui->pushButtonGoogleTranslateTab->setEnabled(!offline);
    ui->pushButtonImagesTab->setEnabled(!offline);
    Updater::instance()->setOfflineMode(offline);
    Analytics::instance()->setOffline(offline);
    if (!mainMenuPopup)
        return;
    auto setEnabled = [this](int index, bool enabled) { mainMenuPopup->entry(index)->setEnabled(enabled); };
    for (int index : { Menu::submenuHowto, Menu::submenuConexion, Menu::submenuSugerencias, Menu::submenuFAQ,
                       Menu::submenuContactar })
        setEnabled(index, !offline);
    setEnabled(Menu::submenuPreferencias, true);
    for (int index : { Menu::menuCerrarSesion, Menu::submenuMisDatos, Menu::submenuContrasena,
                       Menu::submenuBiblioteca })
        setEnabled(index, !offline && isLoggedIn());
}
