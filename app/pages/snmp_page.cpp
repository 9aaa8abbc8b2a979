/*
 * Edits the SNMP alert settings held in the shared alert buffers. The constructor builds the form
 * from description, adds arrow buttons beside the retry and timeout edits, and places a one-table
 * CSeverityTable under the alert level list. OnInitDialog asks the core which community name
 * format applies, then copies the SNMP record, the policy level and the item table into the
 * controls. OnKillActive validates with checkFields and writes back through storeRecords only when
 * validation succeeds. The test button builds its settings from the current fields rather than
 * from the records.
 */
#include "pages/snmp_page.h"

#include <algorithm>

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "corvane/identity.h"
#include "dialogs/alert_test_dlgs.h"
#include "pages/page_checks.h"
#include "pages/record_text.h"
#include "pages/severity_table.h"
#include "settings/settings_state.h"
#include "startup/core_jobs.h"
#include "startup/message_service.h"

namespace {

using Page = CQm3BmcSnmpPage;

// The three receivers: their check box, address and refusal.
struct Receiver {
    // Dialog ids of the receiver's check box and address edit, and the refusal text for its
    // address. The array's order is the index into the record's destination arrays.
    int check;
    int address;
    TextId refused;
};
constexpr Receiver kReceivers[] = {
    {Page::IDC_PRIMARY_CHECK, Page::IDC_PRIMARY, 6032},
    {Page::IDC_SECONDARY_CHECK, Page::IDC_SECONDARY, 6033},
    {Page::IDC_TERTIARY_CHECK, Page::IDC_TERTIARY, 6034},
};

// The default community of the BMC.
const QString kDefaultCommunity = QStringLiteral("tamrix");
// OnDefaultValue puts this into every address field.
const QString kUnsetAddress = QStringLiteral("0.0.0.0");

// Returns the layout that buildForm turns into controls: the SNMP settings with the test button
// under the fields, the three receivers each as a check box with its address edit, and the alert
// level list.
form::Description description()
{
    using namespace form;
    const auto enableDisable = [](int enable, int disable) {
        return std::vector<Choice>{{enable, "Common.Enable"}, {disable, "Common.Disable"}};
    };
    const auto receiver = [](const Receiver& r, TextId caption) {
        // Each address is limited to kAddressLimit characters, which fits dotted IPv4 text such as
        // 255.255.255.255.
        return checkedEdit(r.check, caption, r.address).limit(Page::kAddressLimit).width(180).required();
    };
    Row test;
    test.controls = {control(Kind::Button, Page::IDC_ALERT_TEST, "CQm3BmcSnmpPage.1643")};
    test.underFields = true;
    return {
        group(Page::IDC_SNMP_GROUP, "CQm3BmcSnmpPage.SnmpAlert",
              {
                  radios(0, "CQm3BmcMailPage.Alert",
                         enableDisable(Page::IDC_ALERT_ENABLE, Page::IDC_ALERT_DISABLE)),
                  edit(0, "CQm3BmcSnmpPage.ComputerName", Page::IDC_COMPUTER_NAME)
                      .limit(Page::kNameLimit)
                      .width(180),
                  edit(0, "CQm3BmcSnmpPage.CommunityName", Page::IDC_COMMUNITY)
                      .limit(Page::kNameLimit)
                      .width(180),
                  radios(0, "CQm3BmcSnmpPage.AlertProcess",
                         {{Page::IDC_PROCESS_ONE, 6106}, {Page::IDC_PROCESS_ALL, 6107}}),
                  radios(0, "CQm3BmcSnmpPage.AlertAcknowledge",
                         enableDisable(Page::IDC_ACK_ENABLE, Page::IDC_ACK_DISABLE)),
                  edit(0, "CQm3BmcSnmpPage.RetryCount", Page::IDC_RETRY)
                      .limit(Page::kRetryDigits)
                      .width(40)
                      .withNote(0, "CQm3BmcSnmpPage.Range1664"),
                  edit(0, "CQm3BmcSnmpPage.Timeout", Page::IDC_TIMEOUT)
                      .limit(Page::kTimeoutDigits)
                      .width(40)
                      .withNote(0, "CQm3BmcSnmpPage.Range1668"),
                  test,
              }),
        group(Page::IDC_RECEIVER_GROUP, "CQm3BmcSnmpPage.ReceiverGroup",
              {
                  receiver(kReceivers[0], "CQm3BmcSnmpPage.1673"),
                  receiver(kReceivers[1], "CQm3BmcSnmpPage.1675"),
                  receiver(kReceivers[2], "CQm3BmcSnmpPage.1676"),
              }),
        group(Page::IDC_LEVEL_GROUP, "CQm3BmcMailPage.AlertLevelGroup",
              {
                  combo(0, "CQm3BmcMailPage.AlertLevel", Page::IDC_ALERT_LEVEL, alertLevelItems()).width(220),
              }),
    };
}

// The box layout that holds `widget`, among `layout` and the layouts in it.
QBoxLayout* boxHolding(QLayout* layout, QWidget* widget)
{
    // Depth-first: the given layout is tested first, then each nested layout in order. Returns the
    // first box layout that directly contains the widget, or nullptr when none does.
    if (auto* box = qobject_cast<QBoxLayout*>(layout); box != nullptr && box->indexOf(widget) >= 0) {
        return box;
    }
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout* inner = layout->itemAt(i)->layout()) {
            if (QBoxLayout* found = boxHolding(inner, widget)) {
                return found;
            }
        }
    }
    return nullptr;
}

// The up-down arrows beside a number's edit: each click moves the number by
// one within its range (a text that is no number starts from the minimum).
QWidget* addSpin(QLineEdit& edit, int id, int minimum, int maximum)
{
    // The arrows are a sibling of the edit under the same parent, named with the id that
    // enableRows later asks for.
    auto* spin = new QWidget(edit.parentWidget());
    spin->setObjectName(QString::number(id));
    auto* arrows = new QVBoxLayout(spin);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    // Each arrow is half the edit's height, so the pair stands as tall as the edit.
    const int height = edit.sizeHint().height() / 2;
    for (const Qt::ArrowType arrow : {Qt::UpArrow, Qt::DownArrow}) {
        auto* button = new QToolButton(spin);
        button->setArrowType(arrow);
        button->setFixedSize(height + 4, height);
        // Auto-repeat turns a held button into repeated clicks, each moving the value by one step.
        button->setAutoRepeat(true);
        arrows->addWidget(button);
        const int step = arrow == Qt::UpArrow ? 1 : -1;
        // The edit is the connection's context, so the lambda, which holds the edit by reference,
        // is disconnected when the edit is destroyed.
        QObject::connect(button, &QToolButton::clicked, &edit, [&edit, step, minimum, maximum] {
            bool number = false;
            const int value = edit.text().toInt(&number);
            // For example, retry 7 plus one clamps to 7, and timeout 3 minus one gives 2, which
            // clamps back to 3; an empty or non-numeric text jumps to the minimum.
            edit.setText(QString::number(number ? std::clamp(value + step, minimum, maximum) : minimum));
        });
    }
    if (QBoxLayout* field = boxHolding(edit.parentWidget()->layout(), &edit)) {
        // The arrows go right after the edit, in the box that holds it.
        field->insertWidget(field->indexOf(&edit) + 1, spin);
    }
    return spin;
}

int levelEntry(int32_t level)
{
    // A stored level outside Error..Information, including any value the list does not know, shows
    // as the Separate entry.
    return level >= ALERT_POLICY_CRITICAL && level <= ALERT_POLICY_INFO ? level : ALERT_POLICY_INDIVIDUAL;
}

}  // namespace

// Built with the single SNMP item table and no captions, so the severity table shows no tabs.
CQm3BmcSnmpPage::CQm3BmcSnmpPage(QWidget* parent)
    : CPageBase(parent), m_table(new CSeverityTable({ALERT_TABLE_SNMP}, {}, this))
{
    setCaption(T("CQm3BmcSnmpPage.Caption"));
    buildForm(description());
    addSpin(*item<QLineEdit>(IDC_RETRY), IDC_RETRY_SPIN, kRetryMinimum, kRetryMaximum);
    addSpin(*item<QLineEdit>(IDC_TIMEOUT), IDC_TIMEOUT_SPIN, kTimeoutMinimum, kTimeoutMaximum);
    // The level group's layout is a grid; the table takes a new row under the level list, spanning
    // all its columns.
    auto* levels = static_cast<QGridLayout*>(form().group(IDC_LEVEL_GROUP)->layout());
    levels->addWidget(m_table, levels->rowCount(), 0, 1, levels->columnCount());

    connect(form().choice(IDC_ACK_ENABLE), &QButtonGroup::idClicked, this,
            [this](int) { OnBnClickedAcknowledge(); });
    for (const Receiver& r : kReceivers) {
        connect(item<QAbstractButton>(r.check), &QAbstractButton::clicked, this,
                [this] { OnBnClickedReceiver(); });
    }
    // Each level change goes straight to the table, which locks or frees its boxes.
    connect(item<QComboBox>(IDC_ALERT_LEVEL), &QComboBox::currentIndexChanged, this,
            [this](int) { OnCbnSelchangeAlertLevel(); });
    connect(item<QPushButton>(IDC_ALERT_TEST), &QPushButton::clicked, this,
            [this] { OnBnClickedAlertTest(); });
}

AlertBuffers& CQm3BmcSnmpPage::buffers() const
{
    return settingsState().alerts;
}

void CQm3BmcSnmpPage::OnInitDialog()
{
    // The core is asked on each page initialisation; the answer decides which community check
    // checkFields applies.
    m_communityNew = coreJobs().call([] { return is_SnmpCnNewFormat(); }) == 1;
    showRecords();
}

void CQm3BmcSnmpPage::showRecords()
{
    const AltSnmpRecord& snmp = buffers().snmp;
    // Record encoding: flags[0] 0 means alert enabled, flags[1] 0 means acknowledge enabled,
    // flags[2] 1 means process all receivers, and destinationState 0 means the receiver is on.
    choose(snmp.flags[0] == 0 ? IDC_ALERT_ENABLE : IDC_ALERT_DISABLE);
    setFieldText(IDC_COMPUTER_NAME, recordText(snmp.name));
    setFieldText(IDC_COMMUNITY, recordText(snmp.community));
    choose(snmp.flags[2] == 1 ? IDC_PROCESS_ALL : IDC_PROCESS_ONE);
    choose(snmp.flags[1] == 0 ? IDC_ACK_ENABLE : IDC_ACK_DISABLE);
    setFieldText(IDC_RETRY, recordText(snmp.retry));
    setFieldText(IDC_TIMEOUT, recordText(snmp.timeout));
    for (int i = 0; i < 3; ++i) {
        setChecked(kReceivers[i].check, snmp.destinationState[i] == 0);
        setFieldText(kReceivers[i].address, recordText(snmp.destination[i]));
    }
    // The table must be loaded before applyLevel, which walks the rows that load created.
    // enableRows runs last because it reads the radios and check boxes just set.
    m_table->load(buffers().table);
    const int level = levelEntry(alertPolicyLevel(buffers(), ALERT_TABLE_SNMP));
    setComboIndex(IDC_ALERT_LEVEL, level);
    m_table->applyLevel(level);
    enableRows();
}

void CQm3BmcSnmpPage::enableRows()
{
    // Retries and timeout only matter when traps are acknowledged, so their rows and arrows follow
    // that radio.
    const bool acknowledge = chosen(IDC_ACK_ENABLE) == IDC_ACK_ENABLE;
    for (int field : {int(IDC_RETRY), int(IDC_TIMEOUT)}) {
        form().setRowEnabled(field, acknowledge);
    }
    // The arrows are not of the form: they follow their edits.
    item<QWidget>(IDC_RETRY_SPIN)->setEnabled(acknowledge);
    item<QWidget>(IDC_TIMEOUT_SPIN)->setEnabled(acknowledge);
    for (const Receiver& r : kReceivers) {
        // The check box heads its row and stays usable.
        form().setRowEnabled(r.address, isChecked(r.check));
        item<QWidget>(r.check)->setEnabled(true);
    }
}

void CQm3BmcSnmpPage::OnBnClickedAcknowledge()
{
    enableRows();
}

void CQm3BmcSnmpPage::OnBnClickedReceiver()
{
    enableRows();
}

void CQm3BmcSnmpPage::OnCbnSelchangeAlertLevel()
{
    // The combo index is passed as a policy level, which holds because alertLevelItems lists its
    // entries in policy order.
    m_table->applyLevel(comboIndex(IDC_ALERT_LEVEL));
}

bool CQm3BmcSnmpPage::checkFields()
{
    using namespace page_checks;
    // The checks run in order and return false at the first failure, naming that field and its
    // message.
    const bool alert = chosen(IDC_ALERT_ENABLE) == IDC_ALERT_ENABLE;
    // 1. An enabled alert goes to somebody.
    if (alert && !isChecked(IDC_PRIMARY_CHECK) && !isChecked(IDC_SECONDARY_CHECK) &&
        !isChecked(IDC_TERTIARY_CHECK)) {
        return refuse(IDC_PRIMARY_CHECK, T(6035));
    }
    // 2. The names the alerts carry.
    if (alert) {
        if (!allLettersOrDigits(fieldText(IDC_COMPUTER_NAME))) {
            return refuse(IDC_COMPUTER_NAME, T(6003));
        }
        const QString community = fieldText(IDC_COMMUNITY);
        // The new community format also allows '-' and '_'; the old format allows only letters and
        // digits.
        if (m_communityNew) {
            if (!onlyLettersDigitsAnd(community, QStringLiteral("-_"))) {
                return refuse(IDC_COMMUNITY, T(6302));
            }
        } else if (!allLettersOrDigits(community)) {
            return refuse(IDC_COMMUNITY, T(6002));
        }
    }
    // 3. Retries and their timeout, when alerts are acknowledged.
    if (chosen(IDC_ACK_ENABLE) == IDC_ACK_ENABLE) {
        const QString retry = fieldText(IDC_RETRY);
        // For example, retry "8" passes the digit check but fails the range 0-7, and timeout "2"
        // fails the range 3-30. Both checks are skipped when acknowledgement is off.
        if (coreIsNull(retry) || !coreIsDigits(retry) || !coreInRange(retry, kRetryMinimum, kRetryMaximum)) {
            return refuse(IDC_RETRY, T(6162));
        }
        const QString timeout = fieldText(IDC_TIMEOUT);
        if (coreIsNull(timeout) || !coreIsDigits(timeout) ||
            !coreInRange(timeout, kTimeoutMinimum, kTimeoutMaximum)) {
            return refuse(IDC_TIMEOUT, T(6163));
        }
    }
    // 4. The receivers' addresses.
    for (const Receiver& r : kReceivers) {
        // Unchecked receivers are not validated whatever their text; checked ones are validated
        // whether alerting is on or off.
        if (isChecked(r.check) && !isIpv4Address(fieldText(r.address), false)) {
            return refuse(r.address, T(r.refused));
        }
    }
    return true;
}

void CQm3BmcSnmpPage::storeRecords()
{
    AltSnmpRecord& snmp = buffers().snmp;
    // Writes back with the same encodings that showRecords reads.
    snmp.flags[0] = chosen(IDC_ALERT_ENABLE) == IDC_ALERT_ENABLE ? 0 : 1;
    setRecordText(snmp.name, fieldText(IDC_COMPUTER_NAME));
    setRecordText(snmp.community, fieldText(IDC_COMMUNITY));
    snmp.flags[2] = chosen(IDC_PROCESS_ONE) == IDC_PROCESS_ALL ? 1 : 0;
    snmp.flags[1] = chosen(IDC_ACK_ENABLE) == IDC_ACK_ENABLE ? 0 : 1;
    setRecordText(snmp.retry, fieldText(IDC_RETRY));
    setRecordText(snmp.timeout, fieldText(IDC_TIMEOUT));
    for (int i = 0; i < 3; ++i) {
        snmp.destinationState[i] = isChecked(kReceivers[i].check) ? 0 : 1;
        setRecordText(snmp.destination[i], fieldText(kReceivers[i].address));
    }
    // The raw combo index is stored as the level. The table then writes only the offered boxes of
    // rows that have an entry.
    alertPolicyLevel(buffers(), ALERT_TABLE_SNMP) = comboIndex(IDC_ALERT_LEVEL);
    m_table->store(buffers().table);
}

bool CQm3BmcSnmpPage::OnKillActive()
{
    // Nothing is written when validation fails, so refused input never reaches the buffers.
    if (!checkFields()) {
        return false;
    }
    storeRecords();
    return true;
}

void CQm3BmcSnmpPage::OnDefaultValue()
{
    // Only the names and addresses are reset; the radios, retry, timeout, receiver checks and
    // level keep their current values.
    setFieldText(IDC_COMPUTER_NAME, {});
    setFieldText(IDC_COMMUNITY, kDefaultCommunity);
    for (const Receiver& r : kReceivers) {
        setFieldText(r.address, kUnsetAddress);
    }
}

SnmpTestSettings CQm3BmcSnmpPage::testSettings() const
{
    SnmpTestSettings settings;
    // Built from the fields rather than the records, so a test uses edits not yet stored.
    settings.alertEnabled = chosen(IDC_ALERT_ENABLE) == IDC_ALERT_ENABLE;
    for (int i = 0; i < 3; ++i) {
        if (isChecked(kReceivers[i].check)) {
            // Each checked receiver carries a bit for its slot: primary 1, secondary 2, tertiary
            // 4.
            settings.receivers.push_back({1 << i, fieldText(kReceivers[i].address)});
        }
    }
    settings.computerName = fieldText(IDC_COMPUTER_NAME);
    settings.community = fieldText(IDC_COMMUNITY);
    settings.allReceivers = chosen(IDC_PROCESS_ONE) == IDC_PROCESS_ALL;
    settings.acknowledge = chosen(IDC_ACK_ENABLE) == IDC_ACK_ENABLE;
    return settings;
}

void CQm3BmcSnmpPage::OnBnClickedAlertTest()
{
    // A receiver to send to, every enabled receiver with an address, and the
    // community the trap carries.
    if (!anyTickedAndAllFilled(kReceivers) || page_checks::isEmpty(fieldText(IDC_COMMUNITY))) {
        messageBox(this, T(6105), MsgIcon::Warning);
        return;
    }
    // The dialog is modal and lives only for this call.
    CQm3BmcSnmpAlertTestDlg dialog(testSettings(), this);
    dialog.DoModal();
}
