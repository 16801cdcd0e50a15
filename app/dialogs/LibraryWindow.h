#pragma once

#include <QImage>
#include <QList>

#include "dialogs/ContentCover.h"
#include "dialogs/ResizablePopUpShapedwindow.h"
#include "services/ServerInterface.h"

namespace Ui {
class LibraryWindowClass;
}

// The user's library: one cover per content of the account on a shelf.
// The user enables or disables each content with its cover's check box (or
// all with "Seleccionar todo") and orders them by dragging covers.
// "Guardar" sends the new order and flags as an UpdateContents request; a
// corporate installation keeps them in the settings store instead.
class LibraryWindow : public ResizablePopUpShapedwindow
{
    Q_OBJECT

public:
    explicit LibraryWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~LibraryWindow() override;

    // 5 s plus 0.6 s per content of the client's last contents answer.
    static int getContentsTimeout();

    bool isLoaded() const { return loaded; }
    const QList<ContentCover>& getLoadedCovers() const { return loadedCovers; }
    bool isContentsChanged() const;
    ServerInterface::Contents collectContents() const;

public slots:
    void slotContentSetActive(bool active);
    void slotTimeoutGetContents();
    void slotChangeFullSelection(bool checked);
    void slotSaveSettings();
    void slotCancelSettings();
    void slotBeginGetContents();
    void slotBeginUpdateContents(const ServerInterface::Contents& contents);
    void slotEndUpdateContents(const ServerInterface::ControlData& data);
    void slotEndGetContents(const ServerInterface::ControlData& data);
    void slotContentImagesReceived(int errCode);
    void slotEndGetContentsFast(const ServerInterface::Contents& contents);
    void slotSingleCoverReceived(const QString& url, const QImage& image);

private:
    void setBusy();
    void setIdle();
    void buildContentWidgets(const ServerInterface::Contents& contents);
    void fillShelf(const ServerInterface::Contents& contents);
    void showFailure(int errCode);
    bool allActive() const;

    QList<ContentCover> loadedCovers;
    bool loaded = true;
    Ui::LibraryWindowClass* ui;
    ServerInterface::Contents serverContents;
};
