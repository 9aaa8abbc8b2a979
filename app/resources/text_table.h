#pragma once
// The program's texts in English and Japanese: one entry per string id of the
// resources (6000, 5460, ...) and per caption of a dialog template, keyed
// "<dialog class>.<control id or name>" ("CMainMenuDlg.1284"). English texts
// are those of the product; Japanese texts are their translations. Texts keep
// the resources' "\r\n" line breaks. A text with printf conversions ("%s",
// "%d") has the same conversions in the same order in both languages.
//
// The table is constexpr so that every id the program names is looked up by the
// compiler (resources/texts.h): an id that is not here does not compile.
namespace texts {

// Holds one key with its two texts as pointers to string literals, so every entry stays valid for
// the whole program and nothing needs freeing. Each shown entry fills all three fields with
// non-empty literals. Format texts are filled in by the caller. For example, formatting "6291"
// with 180 and 600 gives "Timeout must be specified with digit (180 - 600)." in English and
// "タイムアウトは 180 から 600 までの数字で指定してください。" in Japanese. Both use the same arguments in the same order.
struct TextEntry {
    const char* key;
    const char* en;
    const char* ja;
};

// clang-format off
inline constexpr TextEntry kTextTable[] = {
    // String table.
    {"101",  "&About Corvane ...", "バージョン情報(&A)..."},
    {"103",  "Windows socket open error", "Windows ソケットを開けませんでした。"},
    {"5363", "Registry Open Error", "レジストリを開けませんでした。"},
    {"5364", "Registry Read Error", "レジストリを読み込めませんでした。"},
    {"5369", "Corvane", "Corvane"},
    {"5387", "BIOS Version ", "BIOS バージョン "},
    {"5388", "BMC Firmware Version ", "BMC ファームウェア バージョン "},
    {"5431", "BMC Firmware Version could not be collected.", "BMC ファームウェア バージョンを取得できませんでした。"},
    {"5432", "SDR Version could not be collected.", "SDR バージョンを取得できませんでした。"},
    {"5433", "BIOS Version could not be collected.", "BIOS バージョンを取得できませんでした。"},
    {"5460", "Apply Configuration?", "設定を適用しますか?"},
    {"5470", "Failed to identify the BMC type.", "BMC の種類を特定できませんでした。"},
    {"6000", "Corvane", "Corvane"},
    {"6001", "Authentication Key must be specified with half-size alphanumeric characters.",
             "認証キーは半角英数字で指定してください。"},
    {"6045", "Failed to initialize BIOS. Please reboot this server to initialize again.",
             "BIOS の初期化に失敗しました。サーバーを再起動して、もう一度初期化してください。"},
    {"6046", "It will take a few minutes to restart BMC.\r\nDo you really reset BMC?",
             "BMC の再起動には数分かかります。\r\nBMC をリセットしますか?"},
    {"6048", "Boot Firmware Version ", "ブート ファームウェア バージョン "},
    {"6055", "BIOS Configuration", "BIOS 設定"},
    {"6203", "All of parameters will be restored to the default settings.\r\nDo you really initialize the configurations?",
             "すべてのパラメーターが既定値に戻ります。\r\n設定を初期化しますか?"},
    {"6210", "Can not access BMC. (CPU/IO module%s)", "BMC にアクセスできません。(CPU/IO モジュール%s)"},
    {"6211", "Cannot execute. \r\n(%s)", "実行できません。\r\n(%s)"},
    {"6212", "Cannot get information to access BIOS.", "BIOS にアクセスするための情報を取得できません。"},
    {"6234", "Failed to access registry", "レジストリにアクセスできませんでした"},
    {"6235", "Failed to access BMC", "BMC にアクセスできませんでした"},
    {"6237", "Do you really clear SEL of BMC?", "BMC の SEL をクリアしますか?"},
    {"6246", "Corvane Initialization", "Corvane の初期化"},
    {"6270", "Enter %s.", "%sを入力してください。"},
    {"6271", "Failed to apply Set Orvis Management.", "Orvis 管理の設定を適用できませんでした。"},
    {"6290", "It is not can be set for the driver needed to monitoring configuration is not working.",
             "監視の設定に必要なドライバーが動作していないため、設定できません。"},
    {"6291", "Timeout must be specified with digit (%d - %d).", "タイムアウトは %d から %d までの数字で指定してください。"},
    {"6292", "Interval must be specified with digit (%d - %d).", "間隔は %d から %d までの数字で指定してください。"},
    {"6293", "Failed to apply configuration.", "設定を適用できませんでした。"},

    // Backup, restore and initialisation dialogs; the backup and restore runs.
    {"6049", "Failed to reset BMC.", "BMC のリセットに失敗しました。"},
    {"6050", "Failed to initialize the configurations.", "設定の初期化に失敗しました。"},
    {"6051", "Resetting BMC.\r\nPlease wait a few minutes.", "BMC をリセットしています。\r\nしばらくお待ちください。"},
    {"6052", "Initializing the configurations.\r\nPlease wait a few minutes.",
             "設定を初期化しています。\r\nしばらくお待ちください。"},
    {"6053", "Finished resetting BMC.", "BMC のリセットが完了しました。"},
    {"6054", "Finished initializing the configurations.", "設定の初期化が完了しました。"},
    {"6056", "Reset BMC", "BMC のリセット"},
    {"6057", "BMC Initialization", "BMC の初期化"},
    {"6136", "Please select a folder.", "フォルダーを選択してください。"},
    {"6137", "The setup value of the selected target will be saved. Do you really execute it?",
             "選択した対象の設定値を保存します。実行しますか?"},
    {"6138", "The setup value of the selected target will be restored. Do you really execute it?",
             "選択した対象の設定値をリストアします。実行しますか?"},
    {"6139", "The folder is invalid. Please select a valid folder.",
             "フォルダーが無効です。有効なフォルダーを選択してください。"},
    {"6140", "You have no permission to write backup file to selected folder. Please select other folder.",
             "選択したフォルダーにバックアップ ファイルを書き込む権限がありません。別のフォルダーを選択してください。"},
    {"6141", "The backup file already exists. Overwrite it?", "バックアップ ファイルは既に存在します。上書きしますか?"},
    {"6142", "Saving the parameters to the file.", "パラメーターをファイルに保存しています。"},
    {"6143", "Applying the parameters from the file.", "ファイルからパラメーターを適用しています。"},
    {"6144", "Backup was finished.\r\n%s", "バックアップが完了しました。\r\n%s"},
    {"6145", "Failed to save the file as follows:\r\n%s", "次のファイルを保存できませんでした:\r\n%s"},
    {"6146", "Restore was finished.\r\n%s", "リストアが完了しました。\r\n%s"},
    {"6147", "Can not restore, because failed to apply from the file as follows:\r\n%s",
             "次のファイルから適用できなかったため、リストアできません:\r\n%s"},
    {"6151", "File not found", "ファイルが見つかりません"},
    {"6158", "Failed to create the folder.", "フォルダーを作成できませんでした。"},
    {"6159", "Can not restore, because invalid file as follows:\r\n%s",
             "次のファイルが無効なため、リストアできません:\r\n%s"},
    {"6172", "Backup", "バックアップ"},
    {"6173", "Restore", "リストア"},
    {"6213", "The selected target will be saved. Do you really execute it?", "選択した対象を保存します。実行しますか?"},
    {"6214", "The password is invalid.\r\nPlease enter the correct password.",
             "パスワードが正しくありません。\r\n正しいパスワードを入力してください。"},
    {"6215", "- If UUID is selected, BMC will be reset.", "- UUID を選択した場合、BMC はリセットされます。"},
    {"6216", "- This file does not have a part of BMC information.",
             "- このファイルには BMC 情報の一部が含まれていません。"},
    {"6217", "The selected target will be restored. Do you really execute it?",
             "選択した対象をリストアします。実行しますか?"},
    {"6224", "Some information could not be saved. (%s)\r\nIf you restore it, any configuration will be incorrect.",
             "一部の情報を保存できませんでした。(%s)\r\nこのバックアップをリストアすると、設定が正しくなくなります。"},
    {"6225", "Some information could not be restored. (%s)\r\nThe configuration may be incorrect. Confirm the settings.",
             "一部の情報をリストアできませんでした。(%s)\r\n設定が正しくない可能性があります。設定を確認してください。"},
    {"6226", "The system has restored all necessary contents.\r\nShut down the Windows and unplug ac cables.",
             "必要な内容をすべてリストアしました。\r\nWindows をシャットダウンし、AC ケーブルを抜いてください。"},
    {"6227", "Backup was executed.", "バックアップを実行しました。"},
    {"6231", "Can not restore.\r\nThe specified file is not a valid backup file.",
             "リストアできません。\r\n指定したファイルは有効なバックアップ ファイルではありません。"},
    {"6232", "Can not restore.\r\nFailed to extract the backup file.",
             "リストアできません。\r\nバックアップ ファイルを展開できませんでした。"},
    {"6233", "Can not save.\r\nFailed to compress the backup file.",
             "保存できません。\r\nバックアップ ファイルを圧縮できませんでした。"},
    {"6238", "Clearing SEL of BMC.", "BMC の SEL をクリアしています。"},
    {"6239", "Finished clearing SEL of BMC.", "BMC の SEL のクリアが完了しました。"},
    {"6240", "Failed to clear SEL of BMC.", "BMC の SEL をクリアできませんでした。"},
    {"6241", "Clear BMC SEL", "BMC SEL のクリア"},
    {"6244", "Backup", "バックアップ"},
    {"6245", "Restore", "リストア"},
    {"6266", "BMC/Battery Configuration Initialization", "BMC/バッテリー設定の初期化"},

    // Texts shown where a value is missing.
    {"Text.SdrVersion", "SDR Version", "SDR バージョン"},

    // Templates shared by several dialogs.
    {"Common.Close", "Close", "閉じる"},
    {"Common.OK", "OK", "OK"},
    {"Common.Cancel", "Cancel", "キャンセル"},
    {"Common.Apply", "Apply", "適用"},
    {"Common.Return", "Return to previous menu", "前のメニューに戻る"},
    {"Common.SystemInformation", "System Information", "システム情報"},
    {"Common.Enable", "Enable", "有効"},
    {"Common.Disable", "Disable", "無効"},
    {"Common.Required", "[Required]", "[必須]"},

    // CMainMenuDlg
    {"CMainMenuDlg.1284", "Corvane", "Corvane"},
    {"CMainMenuDlg.1281", "BIOS Configuration", "BIOS 設定"},
    {"CMainMenuDlg.1020", "Battery Configuration", "バッテリー設定"},
    {"CMainMenuDlg.1282", "Backup", "バックアップ"},
    {"CMainMenuDlg.1283", "Restore", "リストア"},
    {"CMainMenuDlg.1280", "BMC/Battery Configuration Initialization", "BMC/バッテリー設定の初期化"},

    // CPescaMainMenuDlg
    {"CPescaMainMenuDlg.12001", "Corvane", "Corvane"},
    {"CPescaMainMenuDlg.12002", "BIOS Configuration", "BIOS 設定"},
    {"CPescaMainMenuDlg.12003", "Corvane Initialization", "Corvane の初期化"},
    {"CPescaMainMenuDlg.12141", "Monitoring", "監視"},

    // CDyadMainMenuDlg
    {"CDyadMainMenuDlg.11000", "Set Corvane", "Corvane の設定"},
    {"CDyadMainMenuDlg.11010", "Backup/Restore", "バックアップ/リストア"},
    {"CDyadMainMenuDlg.11001", "Backup", "バックアップ"},
    {"CDyadMainMenuDlg.11002", "Restore", "リストア"},

    // CBrevonMainMenuDlg
    {"CBrevonMainMenuDlg.301", "Set Orvis Management", "Orvis 管理の設定"},

    // CBMCMenuDlg
    {"CBMCMenuDlg.Caption", "Corvane", "Corvane"},
    {"CBMCMenuDlg.9227", "Set Corvane", "Corvane の設定"},
    {"CBMCMenuDlg.9228", "Clear BMC SEL", "BMC SEL のクリア"},
    {"CBMCMenuDlg.9231", "Reset BMC", "BMC のリセット"},

    // CAboutDlg
    {"CAboutDlg.Caption", "About Version", "バージョン情報"},

    // CMonitoringMenu
    {"CMonitoringMenu.Caption", "Monitoring", "監視"},
    {"CMonitoringMenu.12142", "WDT", "WDT"},
    {"CMonitoringMenu.12143", "Shutdown", "シャットダウン"},

    // CMonitoringWdt and CMonitoringShutdown
    {"CMonitoringWdt.Caption", "WDT", "WDT"},
    {"CMonitoringWdt.12126", "Monitor System Hangs", "システムのハングアップを監視する"},
    {"CMonitoringShutdown.Caption", "Shutdown", "シャットダウン"},
    {"CMonitoringShutdown.12115", "Monitor Shutdown Hangs", "シャットダウンのハングアップを監視する"},
    {"Monitoring.Timeout", "Timeout", "タイムアウト"},
    {"Monitoring.Interval", "Interval", "間隔"},
    {"Monitoring.Seconds", "Seconds", "秒"},
    {"Monitoring.ActionAtTimeout", "Action at timeout", "タイムアウト時の動作"},
    {"Monitoring.ActionAfterTimeout", "Action after timeout", "タイムアウト後の動作"},
    {"Monitoring.None", "None", "なし"},
    {"Monitoring.NMI", "NMI", "NMI"},
    {"Monitoring.System", "System", "システム"},
    {"Monitoring.Reset", "Reset", "リセット"},
    {"Monitoring.PowerOff", "Power off", "電源オフ"},
    {"Monitoring.PowerCycle", "Power cycle", "電源再投入"},
    {"CMonitoringWdt.12139", "(180 - 600)", "(180 - 600)"},
    {"CMonitoringWdt.12140", "(30 - 60)", "(30 - 60)"},
    {"CMonitoringShutdown.12124", "(180 - 600)", "(180 - 600)"},

    // COrvisMngDlg
    {"COrvisMngDlg.Caption", "Set Orvis Management", "Orvis 管理の設定"},
    {"COrvisMngDlg.Note", "*Please set the authentication key for  Orvis Management.",
                          "*Orvis 管理の認証キーを設定してください。"},
    {"COrvisMngDlg.304", "Authentication Key", "認証キー"},
    {"COrvisMngDlg.306", "Default Value", "既定値"},

    // CQm3BmcBackupDlg, CQm3BmcRestoreDlg, CDyadBackupDlg, CDyadRestoreDlg, CDyadPasswordDlg
    {"BackupDlg.Folder", "Folder", "フォルダー"},
    {"BackupDlg.Browse", "Browse", "参照"},
    {"BackupDlg.BackupTarget", "Backup Target", "バックアップ対象"},
    {"BackupDlg.RestoreTarget", "Restore Target", "リストア対象"},
    {"BackupDlg.UserManagement", "User Management", "ユーザー管理"},
    {"BackupDlg.Network", "Network", "ネットワーク"},
    {"BackupDlg.Alert", "Alert", "アラート"},
    {"BackupDlg.SystemOperation", "System Operation", "システム運用"},
    {"BackupDlg.Eco", "ECO", "ECO"},
    {"BackupDlg.Miscellaneous", "Miscellaneous", "その他"},
    {"BackupDlg.Battery", "Battery", "バッテリー"},
    {"CDyadBackupDlg.11017", "FRU Information", "FRU 情報"},
    {"CDyadBackupDlg.11018", "BIOS Information", "BIOS 情報"},
    {"CDyadBackupDlg.11019", "BMC Information", "BMC 情報"},
    {"CDyadRestoreDlg.11023", "Backup File", "バックアップ ファイル"},
    {"CDyadRestoreDlg.11027", "include UUID", "UUID を含める"},
    {"CDyadPasswordDlg.Caption", "Password", "パスワード"},
    {"CDyadPasswordDlg.Note", "*Enter password.", "*パスワードを入力してください。"},
};
// clang-format on

} // namespace texts
