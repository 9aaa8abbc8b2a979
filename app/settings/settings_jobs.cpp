#include "settings/settings_jobs.h"

#include <algorithm>

#include "corvane/command.h"
#include "corvane/transfer.h"
#include "host/clock.h"
#include "resources/texts.h"
#include "settings/settings_sections.h"
#include "startup/app_state.h"
#include "startup/dialog_registry.h"
#include "startup/message_service.h"
#include "startup/program_log.h"

namespace {

ArchiveJobMaker& archiveJobMaker()
{
    static ArchiveJobMaker maker;
    return maker;
}

void addItem(QString& list, const QString& item)
{
    if (!list.isEmpty()) {
        list += QLatin1Char('\n');
    }
    list += item;
}

// "<call> error." and its kin, the log line of a section's outcome.
void logOutcome(const std::string& call, const char* outcome)
{
    APP_LOG_AS(kSettingsWorkerLog, "%s %s", call.c_str(), outcome);
}

const char* outcomeWord(int32_t result)
{
    if (result == 0) {
        return "success.";
    }
    return result == 1 ? "other." : "error.";
}

bool dyad()
{
    return appFlags().dyadSeries == 1;
}

// The failures of a job in one warning: `errorText` with the error list, a
// blank line, and 6126 with the other list; each part only when its list is
// not empty.
void showFailures(QWidget* parent, const OutcomeLists& lists, TextId errorText)
{
    QString text;
    if (!lists.errors.isEmpty()) {
        text = texts::format(errorText, lists.errors.toUtf8().constData());
    }
    if (!lists.others.isEmpty()) {
        if (!text.isEmpty()) {
            text += QStringLiteral("\r\n\r\n");
        }
        text += texts::format(6126, lists.others.toUtf8().constData());
    }
    if (!text.isEmpty()) {
        messageBox(parent, text, MsgIcon::Warning);
    }
}

// Dyad: which module a failed write concerned, from the module error mask.
struct ModuleAttribution {
    std::string module;  // "0", "1", "0/1"; empty when not a module's BMC error
    const char* log;
};

ModuleAttribution attributeFailure(const std::string& sectionModule)
{
    if (sectionModule == "0" || sectionModule == "1") {
        return {sectionModule, sectionModule == "0" ? "CPU/IO module0 error." : "CPU/IO module1 error."};
    }
    switch (getErrorBmcMod()) {
    case 0:
        return {"0", "CPU/IO module0 error."};
    case 1:
        return {"1", "CPU/IO module1 error."};
    case 2:
        return {"0/1", "CPU/IO module0/1 error."};
    default:
        return {{}, "error other than BMC error."};
    }
}

}  // namespace

void OutcomeLists::addError(const QString& item)
{
    addItem(errors, item);
}

void OutcomeLists::addOther(const QString& item)
{
    addItem(others, item);
}

// --- read -------------------------------------------------------------------

QString ReadSettingsJob::statusText() const
{
    return T(6058);
}

void ReadSettingsJob::run()
{
    lists_ = {};
    clearSectionData();
    SettingsState& state = settingsState();
    for (const SettingsSection& section : settingsSections()) {
        if (section.present && !section.present()) {
            continue;
        }
        const SectionResult outcome = section.read();
        if (outcome.skipped) {
            continue;
        }
        state.*section.status = outcome.result;
        if (!outcome.logged) {
            logOutcome(outcome.call, outcomeWord(outcome.result));
        }
        if (outcome.result == 0 || !outcome.listed) {
            continue;
        }
        if (outcome.result == 1) {
            lists_.addOther(section.item({}));
        } else {
            lists_.addError(section.item({}));
        }
    }
}

void ReadSettingsJob::showOutcome(QWidget* parent)
{
    showFailures(parent, lists_, 6059);
    // Nothing to edit: the sheet stays closed. (The statuses cannot decide by
    // name: a Pesca server never reads the control section, and a section
    // may be read whose pages this program does not have.)
    const std::vector<SettingsPageEntry>& pages = dialogRegistry().pages();
    const bool anyPage = std::any_of(pages.begin(), pages.end(), [](const SettingsPageEntry& page) {
        return page.create && (!page.shown || page.shown());
    });
    if (!anyPage) {
        programState().settingsAborted = 1;
        return;
    }
    // The BMC settles before the pages read their platform settings.
    host::clock().sleepMs(1000);
}

// --- write ------------------------------------------------------------------

QString WriteSettingsJob::statusText() const
{
    return T(6110);
}

void WriteSettingsJob::run()
{
    lists_ = {};
    const SettingsState& state = settingsState();
    for (const SettingsSection& section : settingsSections()) {
        if ((section.present && !section.present()) || state.*section.status != 0 || !section.write) {
            continue;
        }
        if (dyad()) {
            getErrorBmcMod();  // clears the module error mask: this group's failures only
        }
        const SectionResult outcome = section.write();
        if (outcome.skipped) {
            continue;
        }
        if (outcome.result == 0 || outcome.result == 1) {
            if (!outcome.logged) {
                logOutcome(outcome.call, outcomeWord(outcome.result));
            }
            if (outcome.result == 1) {
                lists_.addOther(section.item({}));
            }
            continue;
        }
        if (dyad()) {
            const ModuleAttribution failed = attributeFailure(outcome.module);
            if (!outcome.logged) {
                logOutcome(outcome.call, failed.log);
            }
            lists_.addError(section.item(failed.module));
        } else {
            if (!outcome.logged) {
                logOutcome(outcome.call, "error.");
            }
            lists_.addError(section.item({}));
        }
    }
    if (dyad()) {
        if (getResultBmcFlag() == -1) {
            lists_.addError(T(6242));
            APP_LOG_AS(kSettingsWorkerLog, "set_bmcflag error.");
        } else {
            APP_LOG_AS(kSettingsWorkerLog, "set_bmcflag success.");
        }
    }
}

void WriteSettingsJob::showOutcome(QWidget* parent)
{
    showFailures(parent, lists_, 6125);
    settingsState().writeMode = 0;
}

// --- choosing the job ---------------------------------------------------------

void setArchiveJobMaker(ArchiveJobMaker maker)
{
    archiveJobMaker() = std::move(maker);
}

std::unique_ptr<SettingsJob> makeSettingsJob()
{
    SettingsState& state = settingsState();
    if (state.writeMode == 1) {
        return std::make_unique<WriteSettingsJob>();
    }
    if (state.backupMode == 1 || state.restoreMode == 1) {
        const ArchiveJobMaker& maker = archiveJobMaker();
        if (!maker) {
            APP_LOG_AS(kSettingsWorkerLog, "no %s job in this program",
                       state.backupMode == 1 ? "backup" : "restore");
            // No outcome will clear the mode: the next "Set Corvane" reads.
            state.backupMode = 0;
            state.restoreMode = 0;
            return nullptr;
        }
        return maker(state.backupMode == 1);
    }
    return std::make_unique<ReadSettingsJob>();
}
