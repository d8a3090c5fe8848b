/*
 * Runs a sensor scan on a port the dialog opens itself and lets the user pick one result.
 * startScan() opens the port and starts the scanner, whose signals then drive the progress bar,
 * the status text and the list. Each list item carries its address and baud rate as data, which
 * applySelected() reads back for the form. The port is closed when the scanner reports its end,
 * and again in done() and the destructor, for a dialog that ends in mid-scan.
 */
#include "app/scan_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "exchange/exchange_runner.h"
#include "form/form_model.h"
#include "modbus/tenths_text.h"
#include "serial/line_settings.h"
#include "serial/serial_port.h"
#include "words/port_words.h"

namespace app {
namespace {

constexpr int kAddressRole = Qt::UserRole;
constexpr int kBaudRole = Qt::UserRole + 1;

QString FindText(const exchange::ScanFind& find) {
    QString text = QCoreApplication::translate("ScanDialog", "地址 %1，%2 bps")
                       .arg(find.address)
                       .arg(find.baud);
    // Indexed like find.values, so the order here must match the order of the quantities there.
    static const char* const kLabels[] = {"PM2.5", "PM10", QT_TRANSLATE_NOOP("ScanDialog", "温度"),
                                          QT_TRANSLATE_NOOP("ScanDialog", "湿度")};
    // A quantity without a value is left out; a find with none at address 5 and 9600 baud reads
    // "地址 5，9600 bps".
    for (int q = 0; q < modbus::kQuantities; ++q) {
        if (find.values[q]) {
            text += QCoreApplication::translate("ScanDialog", "，%1 %2")
                        .arg(QCoreApplication::translate("ScanDialog", kLabels[q]),
                             QString::fromStdString(modbus::FormatTenths(*find.values[q], ".")));
        }
    }
    return text;
}

}  // namespace

// The runner is built on the port and the scanner on the runner, so the header must keep declaring
// them in that order. Destruction runs in reverse, the scanner going first.
ScanDialog::ScanDialog(int commPort, form::FormModel* form, QWidget* parent)
    : QDialog(parent),
      form_(form),
      commPort_(commPort),
      port_(std::make_unique<serial::SerialPort>()),
      runner_(std::make_unique<exchange::ExchangeRunner>(*port_)),
      scanner_(std::make_unique<exchange::SensorScanner>(*runner_)),
      progress_(new QProgressBar(this)),
      status_(new QLabel(this)),
      finds_(new QListWidget(this)),
      cancel_(new QPushButton(QCoreApplication::translate("ScanDialog", "取消"), this)),
      apply_(new QPushButton(QCoreApplication::translate("ScanDialog", "应用"), this)) {
    setWindowTitle(QCoreApplication::translate("ScanDialog", "查找传感器"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addWidget(progress_);
    layout->addWidget(finds_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(apply_, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel_, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    apply_->setEnabled(false);
    // The list and the bar have no label beside them: they say what they hold.
    finds_->setAccessibleName(QCoreApplication::translate("ScanDialog", "找到的传感器"));
    progress_->setAccessibleName(QCoreApplication::translate("ScanDialog", "查找进度"));

    connect(scanner_.get(), &exchange::SensorScanner::progress, this,
            [this](int done, int total, int baud) {
                // The maximum goes first because QProgressBar ignores a value beyond its range:
                // 150 of 300 would be dropped while the maximum was still the default 100.
                progress_->setMaximum(total);
                progress_->setValue(done);
                status_->setText(
                    QCoreApplication::translate("ScanDialog", "正在以 %1 bps 查找…").arg(baud));
            });
    connect(scanner_.get(), &exchange::SensorScanner::found, this, &ScanDialog::addFind);
    connect(scanner_.get(), &exchange::SensorScanner::finished, this, &ScanDialog::onFinished);
    connect(scanner_.get(), &exchange::SensorScanner::failed, this,
            [this](const QString& reason) { status_->setText(reason); });
    // Clearing the list makes the row -1 and disables the button again. The first find enables it,
    // even while the scan is still running.
    connect(finds_, &QListWidget::currentRowChanged, this,
            [this](int row) { apply_->setEnabled(row >= 0); });
    connect(apply_, &QPushButton::clicked, this, &ScanDialog::applySelected);
    // Cancel stops a running scan; once it has ended, the same button closes the dialog.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (scanner_->running())
            scanner_->cancel();
        else
            reject();
    });
}

// Covers a dialog deleted without passing through done().
ScanDialog::~ScanDialog() {
    scanner_->cancel();
    port_->setPortOpen(false);
}

bool ScanDialog::startScan(const exchange::ScanPlan& plan) {
    finds_->clear();
    port_->setPortOpen(false);
    // Each step runs only if the one before it succeeded. A plan with an empty baud list opens the
    // port at 9600.
    if (!port_->setCommPort(commPort_) ||
        !port_->setSettings(serial::SettingsTextFor(plan.bauds.value(0, 9600))) ||
        !port_->setPortOpen(true)) {
        // A failure without a kind has no wording of its own, so the port's error string is shown
        // instead.
        const serial::PortFailure& failure = port_->failure();
        status_->setText(QCoreApplication::translate("ScanDialog", "无法打开串口：%1")
                             .arg(failure.kind != serial::FailureKind::None
                                      ? words::PortFailureText(failure, words::Wording::Translated)
                                      : port_->errorString()));
        return false;
    }
    // An earlier scan's end left "关闭" on this button.
    cancel_->setText(QCoreApplication::translate("ScanDialog", "取消"));
    progress_->setValue(0);
    // True means only that the scan was started; its results arrive through the signals connected
    // in the constructor.
    scanner_->start(plan);
    return true;
}

bool ScanDialog::scanning() const {
    return scanner_->running();
}

// Call it before startScan(), which selects the port by its number.
void ScanDialog::useNumbering(const serial::PortDirectory& numbering) {
    port_->directory() = numbering;
}

void ScanDialog::done(int result) {
    scanner_->cancel();
    port_->setPortOpen(false);
    QDialog::done(result);
}

void ScanDialog::addFind(const exchange::ScanFind& find) {
    auto* item = new QListWidgetItem(FindText(find), finds_);
    item->setData(kAddressRole, find.address);
    item->setData(kBaudRole, find.baud);
    // Only the first find is selected automatically; later ones leave the user's choice alone.
    if (finds_->currentRow() < 0)
        finds_->setCurrentRow(0);
}

void ScanDialog::onFinished(bool cancelled) {
    // Closed before scanFinished() is emitted, so a listener may open the port at once.
    port_->setPortOpen(false);
    const int count = finds_->count();
    if (cancelled) {
        status_->setText(
            QCoreApplication::translate("ScanDialog", "已取消，找到 %1 个传感器").arg(count));
    } else {
        progress_->setValue(progress_->maximum());
        status_->setText(
            QCoreApplication::translate("ScanDialog", "完成，找到 %1 个传感器").arg(count));
    }
    cancel_->setText(QCoreApplication::translate("ScanDialog", "关闭"));
    emit scanFinished();
}

void ScanDialog::applySelected() {
    const QListWidgetItem* item = finds_->currentItem();
    if (!item)
        return;
    // Without a form the dialog is only accepted. accept() leads to done(), which also stops a
    // scan still running.
    if (form_ != nullptr)
        form_->applyFind(item->data(kAddressRole).toInt(), item->data(kBaudRole).toInt());
    accept();
}

}  // namespace app
