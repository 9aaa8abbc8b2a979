/*
 * Builds the page that picks the device the server boots from next. Its one combo box lists the
 * devices in the order of the boot device indexes, so a combo index and a stored device value are
 * the same number. OnInitDialog selects the stored device, OnKillActive writes the selection back
 * and OnDefaultValue selects the no-change entry.
 */
#include "pages/control_page.h"

#include "corvane/maintenance.h"
#include "settings/settings_state.h"

namespace {

using Page = CQm3BmcControlPage;

// In the order of the boot device indexes (CORVANE_BOOT_...).
form::Description description()
{
    using namespace form;
    return {
        group(Page::IDC_BOOT_GROUP, "CQm3BmcControlPage.Group",
              {
                  combo(Page::IDC_BOOT_LABEL, "CQm3BmcControlPage.BootDevice", Page::IDC_BOOT_DEVICE,
                        {"CQm3BmcControlPage.NoChange", "CQm3BmcControlPage.Pxe", "CQm3BmcControlPage.Hdd",
                         "CQm3BmcControlPage.CdDvd", "CQm3BmcControlPage.RemoteFd",
                         "CQm3BmcControlPage.RemoteCdDvd", "CQm3BmcControlPage.RemoteUsb",
                         "CQm3BmcControlPage.Fd"})
                      .width(180),
              }),
    };
}

}  // namespace

CQm3BmcControlPage::CQm3BmcControlPage(QWidget* parent) : CPageBase(parent)
{
    setCaption(T("CQm3BmcControlPage.Caption"));
    buildForm(description());
}

void CQm3BmcControlPage::OnInitDialog()
{
    const int32_t device = settingsState().bootDevice;
    // A stored value outside NO_CHANGE..FD has no entry, so it gets index -1 and no entry is
    // selected.
    setComboIndex(IDC_BOOT_DEVICE,
                  device >= CORVANE_BOOT_NO_CHANGE && device <= CORVANE_BOOT_FD ? device : -1);
}

bool CQm3BmcControlPage::OnKillActive()
{
    // A device the list does not name stays as the BMC has it.
    const int device = comboIndex(IDC_BOOT_DEVICE);
    // A negative index means no entry is selected, so the stored value is kept.
    if (device >= 0) {
        settingsState().bootDevice = device;
    }
    return true;
}

void CQm3BmcControlPage::OnDefaultValue()
{
    setComboIndex(IDC_BOOT_DEVICE, CORVANE_BOOT_NO_CHANGE);
}
