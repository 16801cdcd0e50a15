#include "dialogs/ResultsWindow.h"

#include <QCheckBox>
#include <QLayout>
#include <QPushButton>

#include "core/GuiUtils.h"
#include "core/Settings.h"
#include "dialogs/ContentsReplies.h"
#include "dialogs/FramePictures.h"
#include "ui_ResultsWindow.h"

ResultsWindow::ResultsWindow(QWidget* parent, Qt::WindowFlags flags)
    : PopUpShapedwindow(parent, flags)
    , ui(new Ui::ResultsWindowClass)
{
    initDialogPictures();
    ui->setupUi(this);
    createCloseButton(tr("Cerrar"));
    adjustSize();

    const Box table[FlagCount] = {
        {ui->checkBoxResultsExamples, &SearchPreferences::gicexm},
        {ui->checkBoxResultsCompounds, &SearchPreferences::giccomp},
        {ui->checkBoxResultsUse, &SearchPreferences::gicuse},
        {ui->checkBoxResultsPhrasalVerbs, &SearchPreferences::gicphav},
        {ui->checkBoxResultsVoiceover, &SearchPreferences::giclocs},
        {ui->checkBoxResultsSynonymous, &SearchPreferences::gicsin},
        {ui->checkBoxResultsPhonetic, &SearchPreferences::gicphon},
        {ui->checkBoxResultsEthimology, &SearchPreferences::gicetym},
        {ui->checkBoxResultsObservations, &SearchPreferences::gicobs},
        {ui->checkBoxResultsGrammar, &SearchPreferences::gicgrm},
        {ui->checkBoxResultsDerivatives, &SearchPreferences::gicder},
        {ui->checkBoxResultsOrthography, &SearchPreferences::gicort},
    };
    std::copy(std::begin(table), std::end(table), boxes);

    for (const Box& entry : boxes)
        entry.box->setAttribute(Qt::WA_NoMousePropagation);
    ui->pushButtonSave->setAttribute(Qt::WA_NoMousePropagation);
    ui->pushButtonCancel->setAttribute(Qt::WA_NoMousePropagation);

    ServerInterface* client = ServerInterface::instance();
    connect(ui->pushButtonSave, &QPushButton::clicked, this, &ResultsWindow::slotSaveSettings);
    connect(ui->pushButtonCancel, &QPushButton::clicked, this, &ResultsWindow::slotCancelSettings);
    connect(client, &ServerInterface::updateContentsReceived, this, &ResultsWindow::slotEndUpdateContents);
    connect(client, &ServerInterface::getContentsReceived, this, &ResultsWindow::slotEndGetContents);
    connect(client, &ServerInterface::contentImagesReceived, this, &ResultsWindow::slotContentImagesReceived);

    const SearchPreferences& stored = Settings::instance()->searchPreferences();
    for (int i = 0; i < FlagCount; ++i) {
        boxes[i].box->setChecked(stored.*(boxes[i].flag));
        statesAtOpening[i] = boxes[i].box->isChecked();
    }

    ContentsReplies::requestStoredCovers();

    setMoveCursor(this, true);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

ResultsWindow::~ResultsWindow()
{
    delete ui;
}

void ResultsWindow::slotSaveSettings()
{
    Settings* settings = Settings::instance();
    bool changed = false;
    for (int i = 0; i < FlagCount; ++i)
        changed = changed || boxes[i].box->isChecked() != statesAtOpening[i];
    if (changed) {
        SearchPreferences preferences = settings->searchPreferences();
        for (const Box& entry : boxes)
            preferences.*(entry.flag) = entry.box->checkState() == Qt::Checked;
        ServerInterface::instance()->computeStyle(preferences);
        settings->setSearchPreferences(preferences);
        settings->save();
    }
    if (settings->isCorporate())
        settings->save();
    close();
}

void ResultsWindow::slotCancelSettings()
{
    close();
}

void ResultsWindow::slotEndUpdateContents(const ServerInterface::ControlData& data)
{
    ContentsReplies::endUpdateContents(this, data);
}

void ResultsWindow::slotEndGetContents(const ServerInterface::ControlData& data)
{
    ContentsReplies::endGetContents(this, data);
}

void ResultsWindow::slotContentImagesReceived(int errCode)
{
    ContentsReplies::contentImagesReceived(this, errCode);
}
