#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "evaluate/evaluation.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace form {
class MessageBoxes;
}

namespace app {

class EvaluationView;

// 评估: chooses the records and the reference, evaluates them away from the window's loop (a
// month of rows takes a while, and polling goes on meanwhile), shows the figures and plots,
// and saves them as the PDF report.
class EvaluationWindow : public QWidget {
    Q_OBJECT

  public:
    explicit EvaluationWindow(form::MessageBoxes& messages, QWidget* parent = nullptr);

    void addRecords(const QStringList& paths);
    void setReference(const QString& path);
    QStringList records() const;

    // Reads the records and the reference and evaluates them; evaluated() follows, or a
    // message saying which file and line could not be read.
    void evaluate();
    bool evaluating() const { return evaluating_; }

    // Empty when written, else the message shown.
    QString savePdf(const QString& path);

    const EvaluationView& view() const { return *view_; }

  signals:
    void evaluated();
    void evaluationFailed(const QString& message);

  private:
    void chooseRecords();
    void chooseReference();
    void saveAsked();
    void finished(std::optional<evaluate::Evaluation> evaluation, const QString& error);
    void showState(const QString& text);
    // 评估 takes back the focus it handed on when it was disabled.
    void takeFocusBack();
    void updateButtons();

    form::MessageBoxes& messages_;
    QListWidget* records_;
    QLineEdit* reference_;
    QPushButton* evaluateButton_;
    QPushButton* saveButton_;
    QLabel* state_;
    EvaluationView* view_;
    bool evaluating_ = false;
    QPointer<QWidget> focusHandedTo_;  // where the focus went when 评估 was disabled
    bool hasResult_ = false;
};

}  // namespace app
