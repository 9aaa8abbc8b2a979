#include "dialogs/dialog_base.h"

#include <QLayout>
#include <QPushButton>

namespace {

class ExecRunner final : public ModalRunner {
public:
    int run(CDialogBase& dialog) override { return dialog.exec(); }
};

ExecRunner g_execRunner;
ModalRunner* g_runner = nullptr;

}  // namespace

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
