#pragma once

// Receives the destination the learner chose in the backup sheet, after the sheet has gone.
// Main thread.
class BackupRestoreDialogListener {
public:
    virtual ~BackupRestoreDialogListener() = default;
    virtual void onBackupToICloud() = 0;
    virtual void onBackupToGoogleDrive() = 0;
    virtual void onBackupToFile() = 0;
    virtual void onRestoreFromICloud() = 0;
    virtual void onRestoreFromGoogleDrive() = 0;
    virtual void onRestoreFromFile() = 0;
};
