#pragma once
// The task dialogs of backup, restore and initialisation, as the main menus
// open them.
class DialogRegistry;

void registerBackupDialogs(DialogRegistry& registry);
