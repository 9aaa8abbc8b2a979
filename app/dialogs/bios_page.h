#pragma once
// "BIOS": the settings the BMC keeps for the BIOS. Each row shows the value
// in force (block 0 of the settings area) and offers the value the BIOS takes
// at the next reboot (block 1, the only block that is written). "Default
// Value" takes the values of block 2, the area's defaults.
//
// The page edits the records of its sheet (CBiosTabPage) in place: leaving
// it, or applying, checks the choices and copies them into block 1.
#include <cstdint>

#include "pages/page_base.h"

// The three records as get_biosBasic, get_biosSrlPort and get_biosConsRedir
// fill them: blocks 0, 1 and 2, each element the index of a choice.
struct BiosRecords {
    static constexpr int kCurrent = 0;
    static constexpr int kAfterReboot = 1;
    static constexpr int kDefault = 2;
    int32_t basic[3][4] = {};
    int32_t serial[3][6] = {};
    int32_t console[3][8] = {};
};

class CBiosPage : public CPageBase {
    Q_OBJECT
public:
    // The rows of the page, top to bottom.
    enum Setting : int {
        PostErrorPause,
        MemoryError,
        CliSetup,
        StandbyPowerSave,
        SerialPortA,
        SerialABase,
        SerialAIrq,
        SerialPortB,
        SerialBBase,
        SerialBIrq,
        RedirectionPort,
        TerminalType,
        BaudRate,
        DataBits,
        StopBits,
        Parity,
        FlowControl,
        ContinueAfterPost,
        SettingCount
    };
    // Control ids: the static that shows the current value, and the choice
    // (the combo, or the first of two radios; the second is the next id).
    static constexpr int currentId(Setting setting) { return 2001 + setting; }
    static constexpr int choiceId(Setting setting) { return 2101 + 2 * setting; }
    enum : int {
        IDC_GROUP_BASIC = 2201,
        IDC_GROUP_SERIAL_A = 2202,
        IDC_GROUP_SERIAL_B = 2203,
        IDC_GROUP_CONSOLE = 2204,
        IDC_HEADING_CURRENT = 2205,
        IDC_HEADING_AFTER = 2206,
    };

    explicit CBiosPage(BiosRecords& records, QWidget* parent = nullptr);

    // "Enable"/"Disable" of a serial port switches its base I/O and
    // interrupt lists.
    void OnBnClickedSerialA();
    void OnBnClickedSerialB();

    // The index the row's choice shows (-1: none).
    int chosenIndex(Setting setting) const;
    void setChosenIndex(Setting setting, int index);

protected:
    void OnInitDialog() override;
    bool OnKillActive() override;
    void OnDefaultValue() override;

private:
    int32_t& element(int block, Setting setting);
    void showChoices(int block);

    BiosRecords& m_records;
};
