#pragma once
// Registers the settings part of the program: the settings dialog in read
// mode (TaskDialog::ReadSettings), the settings sheet
// (TaskDialog::SettingsSheet) and the pages of every section of
// settings_sections.h.
class DialogRegistry;

void registerSettingsDialogs(DialogRegistry& registry);
