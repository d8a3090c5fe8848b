/*
 * Lets the user pick sensor records and a reference file, evaluates them on a worker thread and
 * shows or saves the result. evaluate copies the inputs and starts the thread; the outcome returns
 * through the application's event loop to finished, which fills the view and emits a signal for
 * success or failure. evaluating_ allows one run at a time, and hasResult_ opens the way to
 * savePdf. Both feed updateButtons, which has to run after each change to them or to the inputs.
 */
#include "app/evaluation/evaluation_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "app/control_names.h"
#include "app/evaluation/evaluation_view.h"
#include "app/file_dialog_options.h"
#include "app/keyboard_use.h"
#include "colocation/record_reader.h"
#include "colocation/reference_reader.h"
#include "evaluate/evaluator.h"
#include "form/window_seams.h"
#include "report/pdf_report.h"

namespace app {
namespace {

// Holds either an evaluation with an empty error or no evaluation with a reason. Besides the
// readers' reasons there are two of Evaluate's own, which go through tr.
struct Outcome {
    std::optional<evaluate::Evaluation> evaluation;
    QString error;  // the readers' reason, in English as they give it
};

// Runs on the worker thread, so it works on its arguments alone and touches no widget. One
// evaluator takes in all the records, then the reference, and Finish draws the result from both.
// The first file that fails ends the run; nothing partial is returned.
Outcome Evaluate(const QStringList& records, const QString& reference) {
    evaluate::Evaluator evaluator{evaluate::EvaluatorSettings{}};
    for (const QString& path : records) {
        if (const auto error = colocation::ReadRecord(path, evaluator))
            return {std::nullopt, error->text()};
    }
    if (const auto error = colocation::ReadReference(reference, evaluator, {}))
        return {std::nullopt, error->text()};
    evaluate::Evaluation evaluation = evaluator.Finish(reference.toStdString());
    if (evaluation.units.empty())
        return {std::nullopt, EvaluationWindow::tr("记录中没有可评估的单元")};
    bool anyReference = false;
    // One quantity with a reference is enough, so a file with PM10 alone passes. Only the first
    // averaging is looked at.
    for (const evaluate::QuantityResult& q : evaluation.averagings.front().quantities)
        anyReference = anyReference || q.hasReference;
    if (!anyReference)
        return {std::nullopt,
                EvaluationWindow::tr("%1：参考中没有 PM2.5 或 PM10 的值").arg(reference)};
    return {std::move(evaluation), {}};
}

}  // namespace

// Qt::Window makes this a window of its own even when it has a parent.
EvaluationWindow::EvaluationWindow(form::MessageBoxes& messages, QWidget* parent)
    : QWidget(parent, Qt::Window),
      messages_(messages),
      records_(new QListWidget(this)),
      reference_(new QLineEdit(this)),
      evaluateButton_(new QPushButton(tr("评估"), this)),
      saveButton_(new QPushButton(tr("保存 PDF 报告…"), this)),
      state_(new QLabel(this)),
      view_(new EvaluationView(this)) {
    setObjectName(QStringLiteral("evaluationWindow"));
    setWindowTitle(tr("评估"));
    records_->setObjectName(QStringLiteral("evaluationRecords"));
    // Room for about five lines of text; a longer list scrolls.
    records_->setMaximumHeight(records_->fontMetrics().height() * 5);
    reference_->setObjectName(QStringLiteral("evaluationReference"));
    reference_->setPlaceholderText(tr("参考仪器导出的 CSV 文件"));
    evaluateButton_->setObjectName(QStringLiteral("evaluationRun"));
    saveButton_->setObjectName(QStringLiteral("evaluationSavePdf"));
    state_->setObjectName(QStringLiteral("evaluationState"));
    view_->setObjectName(QStringLiteral("evaluationView"));

    auto* addRecords = new QPushButton(tr("添加记录…"), this);
    addRecords->setObjectName(QStringLiteral("evaluationAddRecords"));
    auto* removeRecords = new QPushButton(tr("移除"), this);
    removeRecords->setObjectName(QStringLiteral("evaluationRemoveRecords"));
    auto* chooseReference = new QPushButton(tr("选择…"), this);
    chooseReference->setObjectName(QStringLiteral("evaluationChooseReference"));
    records_->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* recordsLabel = new QLabel(tr("记录："), this);
    NameByLabel(*recordsLabel, *records_);
    auto* referenceLabel = new QLabel(tr("参考："), this);
    NameByLabel(*referenceLabel, *reference_);

    auto* inputs = new QGridLayout;
    inputs->addWidget(recordsLabel, 0, 0, Qt::AlignTop);
    inputs->addWidget(records_, 0, 1);
    auto* recordButtons = new QVBoxLayout;
    recordButtons->addWidget(addRecords);
    recordButtons->addWidget(removeRecords);
    recordButtons->addStretch(1);
    inputs->addLayout(recordButtons, 0, 2);
    inputs->addWidget(referenceLabel, 1, 0);
    inputs->addWidget(reference_, 1, 1);
    inputs->addWidget(chooseReference, 1, 2);
    auto* actions = new QHBoxLayout;
    actions->addWidget(evaluateButton_);
    actions->addWidget(state_, 1);
    actions->addWidget(saveButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(inputs);
    layout->addLayout(actions);
    layout->addWidget(view_, 1);

    connect(addRecords, &QPushButton::clicked, this, &EvaluationWindow::chooseRecords);
    connect(removeRecords, &QPushButton::clicked, this, [this] {
        // Deleting an item also takes it out of the list. selectedItems returns a separate list of
        // pointers, so the deletions do not disturb the loop.
        qDeleteAll(records_->selectedItems());
        updateButtons();
    });
    connect(chooseReference, &QPushButton::clicked, this, &EvaluationWindow::chooseReference);
    // Covers typing as well as setReference, which therefore needs no updateButtons of its own.
    connect(reference_, &QLineEdit::textChanged, this, &EvaluationWindow::updateButtons);
    connect(evaluateButton_, &QPushButton::clicked, this, &EvaluationWindow::evaluate);
    connect(saveButton_, &QPushButton::clicked, this, &EvaluationWindow::saveAsked);
    resize(1100, 760);
    // Tab reads as the window does: the records, the reference, the actions, the results.
    const QList<QWidget*> order = {records_,        addRecords,      removeRecords, reference_,
                                   chooseReference, evaluateButton_, saveButton_,   view_};
    // Each call links one neighbouring pair, so the eight widgets take seven calls.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    PressButtonsWithEnter(*this);
    // Both buttons start disabled, as there is neither input nor result yet.
    updateButtons();
}

void EvaluationWindow::addRecords(const QStringList& paths) {
    for (const QString& path : paths) {
        // Each path is added before the next is looked up, so one repeated within paths is dropped
        // as well. A record listed twice would be read into the evaluator twice.
        if (records_->findItems(path, Qt::MatchExactly).isEmpty())
            records_->addItem(path);
    }
    updateButtons();
}

void EvaluationWindow::setReference(const QString& path) {
    reference_->setText(path);
}

QStringList EvaluationWindow::records() const {
    QStringList paths;
    for (int i = 0; i < records_->count(); ++i)
        paths << records_->item(i)->text();
    return paths;
}

void EvaluationWindow::evaluate() {
    // The disabled button already stops a click in these cases; the check covers direct calls.
    if (evaluating_ || records_->count() == 0 || reference_->text().isEmpty())
        return;
    evaluating_ = true;
    showState(tr("正在评估…"));
    // Read before updateButtons, because disabling the button takes the focus away from it.
    const bool hadFocus = evaluateButton_->hasFocus();
    updateButtons();
    // Disabled, 评估 hands the keyboard focus on; it takes it back when done, unless the
    // user has moved it meanwhile.
    focusHandedTo_ = hadFocus ? QApplication::focusWidget() : nullptr;
    // The thread owns copies of what it reads and hands its outcome back through the
    // window's loop; a window closed meanwhile simply no longer takes it.
    QPointer<EvaluationWindow> window(this);
    // The captures are evaluated here, on the window's thread, so the worker never reads the list
    // or the text field.
    QThread* thread =
        QThread::create([window, records = records(), reference = reference_->text()] {
            // Shared, so that the queued callback carries a pointer and not a copy of the whole
            // evaluation.
            auto outcome = std::make_shared<Outcome>(Evaluate(records, reference));
            // The application object is the target because it outlives a closed window and its
            // thread is the one that runs the widgets. The window pointer is tested on that same
            // thread, so the window cannot be destroyed between the test and the call.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [window, outcome] {
                    if (window)
                        window->finished(std::move(outcome->evaluation), outcome->error);
                },
                Qt::QueuedConnection);
        });
    // Nothing else keeps the thread object; it deletes itself once its work has ended.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void EvaluationWindow::finished(std::optional<evaluate::Evaluation> evaluation,
                                const QString& error) {
    // Cleared first: updateButtons would otherwise leave the button disabled, and takeFocusBack
    // gives the focus only to an enabled one.
    evaluating_ = false;
    if (evaluation) {
        // Read before the evaluation is moved into the view.
        const bool met = evaluation->AllMet();
        view_->setEvaluation(std::move(*evaluation));
        // Never reset in the code here: after a later run fails, the view still holds the earlier
        // evaluation, which can still be saved.
        hasResult_ = true;
        showState(met ? tr("全部目标达标") : tr("有目标未达标"));
        updateButtons();
        takeFocusBack();
        emit evaluated();
        return;
    }
    // The state, the buttons and the focus are settled before the message is raised and the signal
    // sent, so whoever reacts finds the window ready for another run.
    showState(tr("评估失败"));
    updateButtons();
    takeFocusBack();
    const QString message = tr("无法评估：%1").arg(error);
    messages_.notify({message, {}, true});
    emit evaluationFailed(message);
}

// Writes the evaluation that the view holds, whatever the input fields say by now. Returns an
// empty string on success, otherwise the message that was also passed to notify; the state line
// changes only on success.
QString EvaluationWindow::savePdf(const QString& path) {
    const QString reason = report::WritePdfReport(view_->evaluation(), path);
    if (reason.isEmpty()) {
        showState(tr("报告已保存：%1").arg(QDir::toNativeSeparators(path)));
        return {};
    }
    const QString message = tr("无法保存报告 %1：%2").arg(QDir::toNativeSeparators(path), reason);
    messages_.notify({message, {}, true});
    return message;
}

void EvaluationWindow::chooseRecords() {
    const QStringList paths = QFileDialog::getOpenFileNames(this, tr("添加记录"), QString(),
                                                            tr("CSV 记录 (*.csv);;所有文件 (*)"),
                                                            nullptr, FileDialogOptions());
    // A cancelled dialog gives an empty list, which adds nothing.
    addRecords(paths);
}

void EvaluationWindow::chooseReference() {
    // The dialog starts from the folder of the reference entered at present.
    const QString path = QFileDialog::getOpenFileName(
        this, tr("选择参考"), QFileInfo(reference_->text()).path(),
        tr("CSV 文件 (*.csv);;所有文件 (*)"), nullptr, FileDialogOptions());
    if (!path.isEmpty())
        setReference(path);
}

void EvaluationWindow::saveAsked() {
    const QString path =
        QFileDialog::getSaveFileName(this, tr("保存 PDF 报告"), QStringLiteral("report.pdf"),
                                     tr("PDF (*.pdf)"), nullptr, FileDialogOptions());
    // An empty path means that the dialog was cancelled.
    if (!path.isEmpty())
        savePdf(path);
}

void EvaluationWindow::showState(const QString& text) {
    state_->setText(text);
    // A screen reader reads it with 评估.
    evaluateButton_->setAccessibleDescription(text);
}

void EvaluationWindow::takeFocusBack() {
    // Three conditions: the button had the focus when the run began, the focus is still where
    // disabling the button sent it, and the button can take it again. If the user has gone to
    // another field, it stays there.
    if (focusHandedTo_ && QApplication::focusWidget() == focusHandedTo_ &&
        evaluateButton_->isEnabled())
        evaluateButton_->setFocus(Qt::OtherFocusReason);
    // Forgotten after each run, so that a later one cannot act on an old widget.
    focusHandedTo_ = nullptr;
}

// Works out both buttons from the present state instead of switching them one by one. Changes to
// the text arrive by signal, but the list has no such connection, so code that adds or removes
// records must call this itself.
void EvaluationWindow::updateButtons() {
    evaluateButton_->setEnabled(!evaluating_ && records_->count() > 0 &&
                                !reference_->text().isEmpty());
    saveButton_->setEnabled(!evaluating_ && hasResult_);
}

}  // namespace app
