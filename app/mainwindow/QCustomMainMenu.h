#pragma once

#include <QDialog>
#include <QSize>

class FrameMask;
class QLabel;
class QMouseEvent;
class QTimer;
class QCustomMainMenuItem;
namespace Ui { class QCustomMainMenuClass; }

// The main window's pop-up menu: two collapsible groups ("Ayuda",
// "Configuración") and two actions ("Cerrar sesión", "Salir"), with eleven
// sub-entries under the groups. The window connects the entries; the menu
// itself sizes, styles and enables them. GUI thread only.
class QCustomMainMenu : public QDialog
{
    Q_OBJECT

public:
    // Entry indices by which the menu and the main window address entries.
    enum MenuEntry {
        menuAyuda = 0, menuConfiguracion, menuCerrarSesion, menuSalir,
        submenuHowto, submenuFAQ, submenuContactar, submenuAvisoLegal, submenuSugerencias, submenuAcercaDe,
        submenuMisDatos, submenuContrasena, submenuBiblioteca, submenuPreferencias, submenuConexion,
        EntryCount
    };
    enum MenuEntryKind { GroupHeader = 1, TopLevelAction = 2, SubEntry = 3 };

    QCustomMainMenu(bool corporate, QWidget* parent);
    ~QCustomMainMenu() override;

    // The entry button, or null (with a warning) for an unknown index.
    QWidget* entry(int index) const;
    static int entryKind(int index);
    QLabel* entryLabel(int index) const { return index >= 0 && index < 4 ? entryLabels[index] : nullptr; }

    int menuWidth() const { return m_menuWidth; }
    void setMenuWidth(int width);
    QSize menuSize(bool collapsed) const;
    void fitSize(bool collapsed);
    void collapseAll();
    void collapseAndFit();

    void styleEntry(int index, int kind, bool checked, int position, int count);
    void restyleAll(bool hideSubEntries, bool keepChecked);
    void refreshLabelStyles();
    void setEntryEnabled(int index, bool enabled);
    void hideCorporateEntries();
    void setAvailableLanguages(bool catalan, bool spanish, bool english, bool russian, bool italian);
    bool isLanguageEnabled(int language) const { return language >= 0 && language < 6 && languageEnabled[language]; }
    void retranslate();
    bool isCorporate() const { return corporate; }

signals:
    // The menu lost the activation; sent after it collapsed itself.
    void signalCloseMainMenu();
    // The menu was hidden, whatever hid it.
    void signalMenuHidden();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QCustomMainMenuItem* item(int index) const;
    // The keyboard starts on the first entry it can take each time the menu opens.
    void focusFirstEntry();
    // Without a window manager nothing takes the activation from the menu
    // when the user clicks outside it: it holds the pointer while open, and
    // a press outside closes it.
    void grabPointerIfUnmanaged();
    void tryGrabPointer();
    void releasePointer();

    bool languageEnabled[6];
    bool corporate;
    int m_menuWidth = 136;
    QLabel* entryLabels[4] = {};
    // Cuts the menu to its frame where no compositing manager runs.
    FrameMask* frameMask = nullptr;
    // Retries the pointer grab until the menu is on the screen.
    QTimer* grabRetry = nullptr;
    int grabTries = 0;
    bool pointerGrabbed = false;
    Ui::QCustomMainMenuClass* ui;
};
