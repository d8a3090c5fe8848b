#include "app/main_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QScreen>
#include <QTimer>

#include "app/after_first_frame.h"
#include "app/app_icon.h"
#include "app/auto_reconnect.h"
#include "app/caret_blink_timeout.h"
#include "app/control_names.h"
#include "app/evaluation/evaluation_window.h"
#include "app/keyboard_use.h"
#include "app/language_choice.h"
#include "app/main_context_menu.h"
#include "app/modal_messages.h"
#include "app/monitor/monitor_host.h"
#include "app/paint_coalescer.h"
#include "app/port_list_delegate.h"
#include "app/qt_translations.h"
#include "app/results_database.h"
#include "app/rig/rig_window.h"
#include "app/scan_dialog.h"
#include "app/slim_combo_style.h"
#include "app/status_picture.h"
#include "form/address_tool.h"
#include "form/exchange_view.h"
#include "form/form_binding.h"
#include "form/measurement.h"
#include "form/polling.h"
#include "form/port_handlers.h"
#include "form/receive_handler.h"
#include "serial/port_directory.h"
#include "serial/port_watcher.h"
#include "ui_main_window.h"
#include "widgets/count_painter.h"
#include "words/port_words.h"

namespace app {
namespace {

const QColor kWindowGrey(224, 224, 224);
// Start-up looks for its entries among the first 24 positions of a list.
constexpr int kSearchedEntries = 24;
const QStringList kBaudRates = {"2400", "4800", "9600", "19200"};
constexpr std::chrono::seconds kCaretBlinkTimeout{10};

// Selects the first entry whose text is exactly text and runs the list's selection handler,
// as a selection made by the program does.
template <typename Handler>
void SelectEntry(QComboBox& combo, const QString& text, Handler handler) {
    const int searched = std::min(combo.count(), kSearchedEntries);
    for (int i = 0; i < searched; ++i) {
        if (combo.itemText(i) == text) {
            combo.setCurrentIndex(i);
            handler();
            return;
        }
    }
}

}  // namespace

MainWindow::MainWindow(form::MessageBoxes* messages, QWidget* parent, PortStartUp ports)
    : QWidget(parent), ui_(std::make_unique<Ui::frmMain>()) {
    // The window speaks the run's language (Chinese unless English was chosen), and so do the
    // dialogs of Qt's that it opens.
    SpeakLanguageOfRun();
    ui_->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(AppIcon());
    styleControls();
    ui_->Picture2->attachImages(ui_->imgNotConnected, ui_->ImgYellow, ui_->imgConnected);
    NameFormControls(*ui_);
    PressButtonsWithEnter(*this);

    if (messages == nullptr) {
        ownMessages_ = std::make_unique<ModalMessages>(*this, windowTitle());
        messages = ownMessages_.get();
    }
    messages_ = messages;

    const std::array<QLineEdit*, 4> txtValue = {ui_->txtValue_0, ui_->txtValue_1, ui_->txtValue_2,
                                                ui_->txtValue_3};
    const form::ReplyBoxes replyBoxes{txtValue, ui_->txtSetID_0, ui_->txtStationID};
    // The runner comes first: every request goes through it, and every reply comes from it.
    monitor_ = std::make_unique<MonitorHost>(MSComm1_);
    monitor_->setMainWindow(this);
    exchange::ExchangeRunner& runner = monitor_->runner();
    // The form arms the threshold once a request, so that what stays below it shows at the
    // deadline; its hang-ups are worded and recorded by the reconnection's keeper.
    runner.setArming(exchange::ExchangeRunner::Arming::Fixed);
    runner.setRecordsHangUps(false);
    const form::HandlerContext context{MSComm1_,   state_,           model_, *ui_->Picture2,
                                       *messages_, runner.tracker(), runner};
    ports_ = std::make_unique<port::PortHandlers>(context);
    measurement_ = std::make_unique<measure::Measurement>(
        context, measure::MeasurementControls{ui_->txtState, ui_->txtCommand});
    receive_ =
        std::make_unique<form::ReceiveHandler>(context, form::ReceiveControls{ui_->txtState});
    exchangeView_ = std::make_unique<form::ExchangeView>(
        context, form::ExchangeViewControls{
                     ui_->txtState, {ui_->imgNotConnected, ui_->ImgYellow, ui_->imgConnected}});
    polling_ = std::make_unique<measure::Polling>(context, *measurement_);
    polling_->setCountersRestarted([this] { monitor_->clearStatistics(); });
    address_ = std::make_unique<address::AddressTool>(
        context, address::AddressControls{ui_->txtState, ui_->txtCommand});
    // Not the form's own messages: shown without holding the polling.
    const auto notify = [this](const QString& message) { messages_->notify({message, {}, true}); };
    connect(monitor_.get(), &MonitorHost::recordFailed, this, notify);
    connect(monitor_.get(), &MonitorHost::pictureSaveFailed, this, notify);
    resultsDatabase_ = std::make_unique<ResultsDatabase>(monitor_->tracker());
    connect(resultsDatabase_.get(), &ResultsDatabase::message, this, notify);
    painting_ = new PaintCoalescer(*this);
    ui_->txtCommand->setFrame(painting_);
    ui_->txtState->setFrame(painting_);
    ui_->Picture2->setFrame(painting_);
    connectHandlers();
    bindModel(replyBoxes);

    Form_Load(ports);
    placeOnScreen();
    ui_->txtFunID->setFocus();
    caretBlink_ = std::make_unique<CaretBlinkTimeout>(kCaretBlinkTimeout);
    watchPorts();
    InstallMainContextMenu(*this, *monitor_,
                           {[this] { findSensors(); }, reconnect_.get(), [this] { openRig(); },
                            [this] { openEvaluation(); }, resultsDatabase_.get()});
}

MainWindow::~MainWindow() = default;

const StatusPicture& MainWindow::statusIndicator() const {
    return *ui_->Picture2;
}

measure::PollTimer& MainWindow::Timer2() {
    return polling_->Timer2();
}

void MainWindow::startRecording(const QString& path) {
    monitor_->startRecording(path);
}

void MainWindow::styleControls() {
    QPalette grey = palette();
    grey.setColor(QPalette::Window, kWindowGrey);
    setPalette(grey);

    // The unit labels: red (from the form) in Arial 10.5 point.
    QFont unitFont(QStringLiteral("Arial"));
    unitFont.setPointSizeF(10.5);
    unitFont.setWeight(QFont::Normal);
    for (QLabel* unit : {ui_->lblDanWei_0, ui_->lblDanWei_3, ui_->lblDanWei_4, ui_->lblDanWei_6}) {
        unit->setFont(unitFont);
    }

    // The lists' text fields get room for their longest entries from a slimmer button.
    auto* slim = new SlimComboStyle;
    slim->setParent(this);
    for (QComboBox* list : {ui_->Combo1, ui_->Combo2, ui_->Combo3, ui_->Combo4, ui_->Combo5})
        list->setStyle(slim);

    // The frame boxes show hex digits and blanks only, which need no shaping; laying them out
    // without it makes each update of these boxes several times cheaper.
    for (widgets::HexBox* hex : {ui_->txtCommand, ui_->txtState}) {
        QFont font = hex->font();
        font.setStyleStrategy(QFont::PreferNoShaping);
        hex->setFont(font);
    }
}

void MainWindow::placeOnScreen() {
    if (const QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

// Each entry of the port list tells which device it names, as the list is when the user
// opens it, and after adapters come or go.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->Combo1->view() && event->type() == QEvent::Show)
        describePorts();
    return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The others first: the scan dialog, closing, reopens the port and resumes polling. The
    // monitor saves its place as it closes.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible())
            window->close();
    }
    reconnect_->stopWaiting();
    polling_->Timer2().setEnabled(false);
    if (MSComm1_.PortOpen())
        MSComm1_.setPortOpen(false);
    QWidget::closeEvent(event);
}

void MainWindow::describePorts() {
    // The control's own numbering, so that each entry names the device it opens.
    const QList<serial::PortEntry> devices = MSComm1_.directory().ports();
    QStringList descriptions;
    for (int i = 0; i < ui_->Combo1->count(); ++i)
        descriptions << words::DescribePort(
            i < devices.size() ? std::optional(devices[i]) : std::nullopt,
            words::Wording::Translated);
    DescribeEntries(*ui_->Combo1, descriptions);
}

// The port's care beyond the form's handlers, in one place: the list's descriptions follow
// hot-plugging, and hang-ups and reconnections go into the exchanges' record.
void MainWindow::watchPorts() {
    adapters_ = std::make_unique<serial::PortWatcher>();
    connect(adapters_.get(), &serial::PortWatcher::portsChanged, this, &MainWindow::describePorts);
    reconnect_ = std::make_unique<AutoReconnect>(
        MSComm1_, state_, *ui_->Picture2, polling_->Timer2(), monitor_->tracker(), *adapters_);
    // The look-up costs milliseconds: start-up does not wait for it.
    QTimer::singleShot(0, this, &MainWindow::describePorts);
}

void MainWindow::openEvaluation() {
    // One window, kept while the main window lives: what was chosen and evaluated stays.
    if (!evaluation_)
        evaluation_ = new EvaluationWindow(*messages_, this);
    evaluation_->show();
    evaluation_->raise();
    evaluation_->activateWindow();
}

void MainWindow::findSensors() {
    // The dialog opens the port itself: the form's port is closed and its polling paused
    // until the dialog is done, and no reconnection is awaited meanwhile.
    reconnect_->stopWaiting();
    const bool polling = polling_->Timer2().enabled();
    polling_->Timer2().setEnabled(false);
    if (MSComm1_.PortOpen())
        MSComm1_.setPortOpen(false);
    auto* dialog = new ScanDialog(state_.CommNum, &model_, this);
    dialog->setObjectName(QStringLiteral("scanDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->useNumbering(MSComm1_.directory());
    connect(dialog, &QDialog::finished, this, [this, polling] {
        ports_->Combo1Click();  // the port handler reopens the chosen port at the rate now set
        polling_->Timer2().setEnabled(polling);
    });
    dialog->open();
    dialog->startScan();
}

RigWindow& MainWindow::rig() {
    if (!rig_) {
        // The rig asks before it takes this window's port: given, it is let go as 停止 and
        // 关闭串口 let it go, and no reconnection is awaited.
        MainPortHold hold{
            [this] { return MSComm1_.PortOpen() ? MSComm1_.devicePath() : QString(); },
            [this] {
                reconnect_->stopWaiting();
                polling_->cmdStopOnceClick();
                ports_->Command1Click();
            }};
        rig_ = std::make_unique<RigWindow>(std::move(hold));
    }
    return *rig_;
}

void MainWindow::openRig() {
    RigWindow& window = rig();
    window.show();
    window.raise();
    window.activateWindow();
}

// The widgets follow the model: the counters' captions, and a find of the scan in 设备地址
// and the rate list, whose handler runs as for the user's pick.
void MainWindow::bindModel(const form::ReplyBoxes& replyBoxes) {
    form::BindReplyBoxes(model_, replyBoxes);
    using Field = form::FormModel::Field;
    const std::pair<Field, QLineEdit*> fields[] = {
        {Field::StationID, ui_->txtStationID},    {Field::FunID, ui_->txtFunID},
        {Field::StartAdd, ui_->txtStartID},       {Field::DataLength, ui_->txtDataLength},
        {Field::CurrentAddress, ui_->txtSetID_0}, {Field::NewAddress, ui_->txtSetID_1},
        {Field::TimerSet, ui_->txtTimerSet},
    };
    for (const auto& [field, box] : fields)
        form::BindField(model_, field, *box);
    form::FollowPort(model_, MSComm1_);
    // The lists' choices, made by the user or the program, reach the model before the
    // handler of activated() reads them.
    const auto choosePort = [this] { model_.setPortChoice(ui_->Combo1->currentIndex()); };
    const auto chooseRate = [this] { model_.setRateChoice(ui_->Combo2->currentText()); };
    choosePort();
    chooseRate();
    connect(ui_->Combo1, &QComboBox::currentIndexChanged, &model_, choosePort);
    connect(ui_->Combo2, &QComboBox::currentIndexChanged, &model_, chooseRate);
    // A label whose size is not fixed asks its parent to lay out again at every new text:
    // an event posted, and the loop woken, twice an exchange. The counters sit where the form
    // puts them, at the form's size; and a count is never rich text, so it is not looked into.
    for (QLabel* counter : {ui_->lblCounter, ui_->lblErrCounter}) {
        counter->setFixedSize(counter->size());
        counter->setTextFormat(Qt::PlainText);
        new widgets::CountPainter(*counter);  // the label's child
    }
    connect(&model_, &form::FormModel::requestCountChanged, ui_->lblCounter,
            [this](std::int64_t count) { ui_->lblCounter->setText(QString::number(count)); });
    connect(&model_, &form::FormModel::receiveCountChanged, ui_->lblErrCounter,
            [this](std::int32_t count) { ui_->lblErrCounter->setText(QString::number(count)); });
    connect(&model_, &form::FormModel::findApplied, this, [this](int address, int baud) {
        ui_->txtStationID->setText(QString::number(address));
        const int index = ui_->Combo2->findText(QString::number(baud));
        if (index >= 0) {
            ui_->Combo2->setCurrentIndex(index);
            emit ui_->Combo2->activated(index);
        }
    });
}

void MainWindow::connectHandlers() {
    // activated: the user's pick, also of the entry already selected. The program's own
    // selections run the handler itself (SelectEntry).
    connect(ui_->Combo1, &QComboBox::activated, this, [this] { ports_->Combo1Click(); });
    connect(ui_->Combo2, &QComboBox::activated, this, [this] { ports_->Combo2Click(); });
    connect(ui_->cmdCom, &QPushButton::clicked, this, [this] { ports_->cmdComClick(); });
    connect(ui_->Command1, &QPushButton::clicked, this, [this] { ports_->Command1Click(); });
    connect(ui_->comDoOnce, &QPushButton::clicked, this, [this] {
        painting_->requestSent();
        measurement_->comDoOnceClick();
    });
    connect(ui_->cmdOneM, &QPushButton::clicked, this, [this] { polling_->cmdOneMClick(); });
    connect(ui_->cmdStopOnce, &QPushButton::clicked, this,
            [this] { polling_->cmdStopOnceClick(); });
    connect(ui_->cmdReadAdd, &QPushButton::clicked, this, [this] {
        painting_->requestSent();
        address_->cmdReadAddClick();
    });
    connect(ui_->cmdChangeID, &QPushButton::clicked, this, [this] {
        painting_->requestSent();
        address_->cmdChangeIDClick();
    });
    // Runs after the polling's own handler of the tick, before the tick's changes are painted.
    connect(&polling_->Timer2(), &measure::PollTimer::Timer, this,
            [this] { painting_->requestSent(); });
    // After the runner, which reports each receive event to the receive handler.
    connect(&MSComm1_, &serial::SerialPort::OnComm, this, [this] { painting_->replyHandled(); });
}

void MainWindow::Form_Load(PortStartUp ports) {
    ui_->txtStationID->setText(QStringLiteral("1"));

    ui_->Combo2->clear();
    ui_->Combo2->clearEditText();
    ui_->Combo2->addItems(kBaudRates);

    state_.CommNum = 1;
    ui_->txtDataLength->setText(QStringLiteral("4"));
    state_.CommRate = 9600;

    SelectEntry(*ui_->Combo2, QStringLiteral("9600"), [this] { ports_->Combo2Click(); });

    MSComm1_.setCommPort(state_.CommNum);
    MSComm1_.setInputMode(1);
    MSComm1_.setInputLen(0);
    MSComm1_.setInBufferCount(0);
    MSComm1_.setOutBufferCount(0);
    MSComm1_.setSThreshold(0);
    MSComm1_.setRThreshold(1);
    MSComm1_.setSettings(ports_->settingsText());

    ui_->Combo1->view()->installEventFilter(this);
    if (ports == PortStartUp::AtOnce) {
        openFirstPort();
    } else {
        new AfterFirstFrame(*this, [this] { openFirstPort(); });
    }
}

// The rest of start-up, from the selection of COM1 on.
void MainWindow::openFirstPort() {
    SelectEntry(*ui_->Combo1, QStringLiteral("COM%1").arg(state_.CommNum),
                [this] { ports_->Combo1Click(); });

    state_.PortReady = true;
    // Timer2 is on without a period: no ticks until polling gives it one.
    polling_->Timer2().setEnabled(true);
    portsStarted_ = true;
    if (const std::function<void()> step = std::exchange(afterPorts_, nullptr))
        step();
}

void MainWindow::whenPortsStarted(std::function<void()> step) {
    if (portsStarted_)
        step();
    else
        afterPorts_ = std::move(step);
}

}  // namespace app
