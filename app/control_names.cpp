#include "app/control_names.h"

#include <QCoreApplication>
#include <QLabel>

#include "ui_main_window.h"

namespace app {
namespace {

class FormNames {
    Q_DECLARE_TR_FUNCTIONS(FormNames)

  public:
    static void apply(Ui::frmMain& ui) {
        const std::pair<QLabel*, QWidget*> buddies[] = {
            {ui.Label8_0, ui.txtStationID},  {ui.Label8_3, ui.txtFunID},
            {ui.Label8_1, ui.txtStartID},    {ui.Label8_2, ui.txtDataLength},
            {ui.lblDanWei_2, ui.txtValue_0}, {ui.lblDanWei_1, ui.txtValue_1},
            {ui.lblDanWei_5, ui.txtValue_2}, {ui.lblDanWei_7, ui.txtValue_3},
            {ui.Label8_4, ui.txtTimerSet},   {ui.Label3, ui.Combo1},
            {ui.Label5_2, ui.Combo2},        {ui.Label5_0, ui.Combo3},
            {ui.Label5_1, ui.Combo4},        {ui.Label5_3, ui.Combo5},
        };
        for (const auto& [label, box] : buddies) {
            label->setBuddy(box);
            // A list's name is its entry (its label reaches it as a relation); the text field
            // inside it is named by the label.
            if (auto* list = qobject_cast<QComboBox*>(box); list != nullptr && list->lineEdit())
                list->lineEdit()->setAccessibleName(label->text());
        }

        // "将地址      修改为  " reads across both boxes: each takes the word before it.
        const QStringList words = ui.Label2_7->text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() == 2) {
            ui.txtSetID_0->setAccessibleName(words[0]);
            ui.txtSetID_1->setAccessibleName(words[1]);
        }

        // A value's unit and range are read after its name.
        const std::pair<QWidget*, QLabel*> units[] = {
            {ui.txtValue_0, ui.lblDanWei_0},
            {ui.txtValue_1, ui.lblDanWei_3},
            {ui.txtValue_2, ui.lblDanWei_4},
            {ui.txtValue_3, ui.lblDanWei_6},
        };
        for (const auto& [box, unit] : units)
            box->setAccessibleDescription(unit->text());

        ui.lblErrCounter->setAccessibleName(tr("成功接收计数"));
        ui.lblCounter->setAccessibleName(tr("循环计数"));
        // The disc is read by its tooltip's first line; the verdict follows as its
        // description (StatusPicture).
        ui.Picture2->setAccessibleName(ui.imgNotConnected->toolTip());
    }
};

}  // namespace

void NameFormControls(Ui::frmMain& ui) {
    FormNames::apply(ui);
}

void NameByLabel(QLabel& label, QWidget& control) {
    label.setBuddy(&control);
    QString name = label.text().trimmed();
    if (name.endsWith(QChar(0xFF1A)) || name.endsWith(QLatin1Char(':')))
        name.chop(1);
    control.setAccessibleName(name.trimmed());
}

}  // namespace app
