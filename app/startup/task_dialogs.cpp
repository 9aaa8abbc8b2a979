/*
 * Gives the one TaskDialogs table, created on first call.
 */
#include "startup/task_dialogs.h"

TaskDialogs& taskDialogs()
{
    static TaskDialogs dialogs;
    return dialogs;
}
