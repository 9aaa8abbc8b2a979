#include "dialogs/dialog_base.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

class ExecRunner final : public ModalRunner {
public:
    int run(CDialogBase& dialog) override { return dialog.exec(); }
};

ExecRunner g_execRunner;
ModalRunner* g_runner = nullptr;

} // namespace

ModalRunner& modalRunner()
{
    return g_runner != nullptr ? *g_runner : g_execRunner;
}

void setModalRunner(ModalRunner* runner)
{
    g_runner = runner;
}

void settleLayout(QWidget& dialog)
{
    // Outside in: a widget's layout places its children, whose own layouts
    // then place theirs. Hidden widgets get no resize events to do this.
    if (QLayout* layout = dialog.layout()) {
        layout->invalidate();
        layout->activate();
    }
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow()) {
            settleLayout(*child);
        }
    }
}

CDialogBase::CDialogBase(QWidget* parent) : QDialog(parent)
{
    // Like the dialog templates: no resizing, no context help button.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

bool CDialogBase::initialise()
{
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
        settleLayout(*this);
    }
    return !ended_;
}

int CDialogBase::DoModal()
{
    if (!initialise()) {
        return endResult_;
    }
    const int result = modalRunner().run(*this);
    return ended_ ? endResult_ : result;
}

void CDialogBase::EndDialog(int result)
{
    ended_ = true;
    endResult_ = result;
    done(result);
}

QPushButton* CDialogBase::button(int id) const
{
    return item<QPushButton>(id);
}

QPushButton* CDialogBase::addButton(int id, const QString& caption, const QRect& rect, QWidget* parent)
{
    auto* control = new QPushButton(caption, parent != nullptr ? parent : this);
    if (id != 0) {
        control->setObjectName(QString::number(id));
    }
    control->setGeometry(rect);
    control->setAutoDefault(false);
    return control;
}

QLabel* CDialogBase::addStatic(int id, const QString& caption, const QRect& rect, QWidget* parent)
{
    auto* control = new QLabel(caption, parent != nullptr ? parent : this);
    if (id != 0) {
        control->setObjectName(QString::number(id));
    }
    control->setGeometry(rect);
    return control;
}

QGroupBox* CDialogBase::addGroup(int id, const QString& caption, const QRect& rect)
{
    auto* control = new QGroupBox(caption, this);
    if (id != 0) {
        control->setObjectName(QString::number(id));
    }
    control->setGeometry(rect);
    return control;
}

QLineEdit* CDialogBase::addEdit(int id, const QRect& rect)
{
    auto* control = new QLineEdit(this);
    if (id != 0) {
        control->setObjectName(QString::number(id));
    }
    control->setGeometry(rect);
    return control;
}

QComboBox* CDialogBase::addCombo(int id, const QStringList& items, const QRect& rect)
{
    auto* control = new QComboBox(this);
    if (id != 0) {
        control->setObjectName(QString::number(id));
    }
    control->addItems(items);
    control->setGeometry(rect);
    return control;
}

QCheckBox* CDialogBase::addCheck(int id, const QString& caption, const QRect& rect)
{
    auto* control = new QCheckBox(caption, this);
    if (id != 0) {
        control->setObjectName(QString::number(id));
    }
    control->setGeometry(rect);
    return control;
}

void CDialogBase::setClientSize(int width, int height)
{
    setFixedSize(width, height);
}
