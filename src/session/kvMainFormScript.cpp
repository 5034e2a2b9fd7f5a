// Main window: running a script file (one connect per block, the reader in
// session/core/ScriptFile.h decides what each block gets) and writing one
// from the open sessions.
#include "dialogs/DirectoryDialog.h"
#include "dialogs/PasswdDialog.h"
#include "platform/CodePage.h"
#include "platform/core/Files.h"
#include "platform/core/WriteError.h"
#include "session/Connection.h"
#include "session/DirectoryHost.h"
#include "session/ScriptDialog.h"
#include "session/core/ProfileEdit.h"
#include "session/core/ScriptFile.h"
#include "session/core/ScriptLineWriter.h"
#include "session/kvMainForm.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QToolButton>
#include <memory>
#include <sys/stat.h>

namespace {

QString Q(const std::string& big5) {
    return win::Big5ToQString(big5);
}

// The file the run takes, as the file system's bytes. The box shows names
// decoded, and a name that is not valid in that encoding (Big5 bytes on an
// older disk) does not encode back to itself: the bytes it was shown from
// are taken instead. A command-line script never passed through the box.
std::string ChosenScriptName(const TScriptDlg& dlg, const std::string& openFileName,
                             bool commandLine) {
    if (commandLine) return openFileName;
    const QString shown = dlg.ScriptComboBox->currentText();
    const auto showsAs = [&](const std::string& bytes) {
        return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()))) ==
               shown;
    };
    if (!openFileName.empty() && showsAs(openFileName)) return openFileName;
    for (const std::string& name : dlg.History)
        if (showsAs(name)) return name;
    return dlg.FileName();
}

} // namespace

void TkvMainForm::ScriptBox(const QString& text) {
    if (ScriptMessage)
        ScriptMessage(text);
    else
        ShowErrorBox(this, text);
}

void TkvMainForm::ConnectScriptBlock(const session::TScriptBlock& b) {
    HostNameComboBox->setCurrentText(Q(b.Name));
    ScriptHost = b.Host;
    ScriptPort = b.Port;
    ScriptKeyWord = b.KeyWord;
    ScriptTrigger = b.Trigger;
    ScriptLeft = b.Left;
    ScriptTop = b.Top;
    ScriptLoginGiven = b.LoginGiven;
    PendingScript = b.Login;
    if (QAction* a = Action(QStringLiteral("ApplyDefaultSettingMenuItem")))
        a->setChecked(b.ApplyDefault);
    ScriptBlockConnecting = true;
    try {
        ConnectClick(nullptr);
    } catch (const std::exception&) {
        // One block that fails does not stop the run.
    }
    ScriptBlockConnecting = false;
    // Nothing of this block reaches a later connect, the user's own included.
    ScriptLoginGiven = false;
    PendingScript.clear();
    ScriptHost.clear();
    ScriptLeft = ScriptTop = session::kScriptNoPosition;
}

void TkvMainForm::ScriptBlockToReusedSession(TConnection* s) {
    if (!ScriptBlockConnecting || !s) return;
    // A reused session takes the block as a new window would: its login
    // text, then the site settings with the block's host, keyword and
    // trigger (a checked DontLogin still wins).
    s->LoginScript = TakePendingScript();
    ApplySiteSettings(s);
    if (Action(QStringLiteral("DontLogin")) && Action(QStringLiteral("DontLogin"))->isChecked())
        s->SetTriggerCnt(0);
    s->SavedKeyWord = s->KeyWord();
    s->SavedTriggerCnt = s->TriggerCnt();
}

void TkvMainForm::RunScriptClick(QObject*) {
    TScriptRun run;
    run.Run = Action(QStringLiteral("RunScript"));
    run.Button = findChild<QToolButton*>(QStringLiteral("ScriptSpeedBtn"));
    run.ApplyDefault = Action(QStringLiteral("ApplyDefaultSettingMenuItem"));
    run.DontLogin = Action(QStringLiteral("DontLogin"));
    // One run at a time: a start-up request or a click arriving while a run
    // processes events waits for nothing and starts nothing.
    if (FScriptRunning) return;
    // The run's command and button are off until the run ends.
    if (run.Run) run.Run->setEnabled(false);
    if (run.Button) run.Button->setEnabled(false);
    run.Dlg = std::make_unique<TScriptDlg>(SettingsFileName, OpenDialogFileName, this);
    run.Dlg->StartProgram = StartProgram;
    struct TEnd {
        TkvMainForm* F;
        TScriptRun& R;
        ~TEnd() { F->EndScriptRun(R); }
    } end{this, run};
    FScriptRunning = true;

    if (!ChooseScriptFile(*run.Dlg)) return;
    LockScriptOptions(run);
    const std::string file = TakeChosenScript(*run.Dlg);
    std::string bytes;
    if (!ReadScriptFile(file, bytes)) return;
    ConnectScriptBlocks(std::move(bytes));
}

// On every way out of a run, exceptions included: nothing of a block reaches
// a later connect, the options the run locked come back as they were, and
// the run's command and button are on again.
void TkvMainForm::EndScriptRun(TScriptRun& run) {
    ScriptHost.clear();
    PendingScript.clear();
    ScriptLoginGiven = false;
    ScriptBlockConnecting = false;
    if (run.OptionsLocked) {
        if (run.ApplyDefault) {
            run.ApplyDefault->setChecked(run.ApplyDefaultWas);
            run.ApplyDefault->setEnabled(true);
        }
        if (run.DontLogin) run.DontLogin->setEnabled(true);
    }
    run.Dlg.reset();
    CommandLineScript = false;
    FScriptRunning = false;
    if (run.Run) run.Run->setEnabled(true);
    if (run.Button) run.Button->setEnabled(true);
    // The caption names a site only while a session is open: a run that
    // opened none (an empty file, a cancelled dialog) leaves the fixed
    // caption, as the last session's close does.
    CaptionSuffix = Sessions.empty() ? std::string() : " - " + GetSiteName();
    ShowCaption();
    DefaultFocus(false);
}

bool TkvMainForm::ChooseScriptFile(TScriptDlg& dlg) {
    // A script named on the command line runs without asking.
    if (CommandLineScript) {
        dlg.SetFileName(OpenDialogFileName);
        return true;
    }
    OpenDialogFileName = dlg.History.empty() ? std::string("Script.txt") : dlg.History.front();
    dlg.FormShow();
    return ScriptDialogExec ? ScriptDialogExec(dlg) : dlg.exec() == QDialog::Accepted;
}

void TkvMainForm::LockScriptOptions(TScriptRun& run) {
    // The blocks set ApplyDefault themselves and DontLogin holds for the
    // whole run: the user cannot switch either while it runs, and
    // ApplyDefault's check is given back at the end.
    run.ApplyDefaultWas = run.ApplyDefault && run.ApplyDefault->isChecked();
    if (run.ApplyDefault) run.ApplyDefault->setEnabled(false);
    if (run.DontLogin) run.DontLogin->setEnabled(false);
    run.OptionsLocked = true;
}

std::string TkvMainForm::TakeChosenScript(TScriptDlg& dlg) {
    // The chosen file goes first in the dialog's history, and the run takes
    // the history's first entry.
    const std::string chosen = ChosenScriptName(dlg, OpenDialogFileName, CommandLineScript);
    if (!chosen.empty()) session::AddScriptHistory(dlg.History, chosen);
    return dlg.History.empty() ? std::string() : dlg.History.front();
}

bool TkvMainForm::ReadScriptFile(const std::string& file, std::string& bytes) {
    // A missing file, a folder or a file that cannot be read is said in a
    // box, and the run ends.
    try {
        struct stat st {};
        const bool found = !file.empty() && ::stat(file.c_str(), &st) == 0 &&
                           !S_ISDIR(st.st_mode) && win::ReadWholeFile(file, bytes);
        if (!found) {
            ScriptBox(QString::fromUtf8("所指定的腳本檔案不存在!"));
            return false;
        }
    } catch (const std::exception& e) {
        // The reason names the file itself when it comes from the file layer.
        const QString name = QFile::decodeName(file.c_str());
        const QString why = QString::fromLocal8Bit(e.what());
        ScriptBox(QString::fromUtf8("無法讀取腳本檔案 ") +
                  (why.startsWith(name) ? why : name + ": " + why));
        return false;
    }
    return true;
}

void TkvMainForm::ConnectScriptBlocks(std::string bytes) {
    SiteNameOverride.clear();
    session::TScriptReader reader;
    const std::vector<std::string> lines = textlines::SplitLines(bytes);
    bytes.clear();
    // Blocks that reuse an idle session open nothing; the others count
    // towards the run's limit, and the first block past it ends the run.
    int opened = 0;
    const auto connect = [&](const session::TScriptBlock& block) {
        if (opened >= ScriptSessionLimit) {
            ScriptBox(
                QString::fromStdString(session::ScriptSessionLimitMessage(ScriptSessionLimit)));
            return false;
        }
        const std::size_t before = Sessions.size();
        ConnectScriptBlock(block);
        if (Sessions.size() > before) ++opened;
        return true;
    };
    // Each block connects once its lines are read; a closing window (a
    // connect processes events) ends the run.
    for (const std::string& line : lines) {
        if (FClosed || QCoreApplication::closingDown()) return;
        if (auto block = reader.Line(line))
            if (!connect(*block)) return;
    }
    // The file's last block has no line after it to end it.
    if (auto block = reader.Finish()) {
        if (!connect(*block)) return;
        QCoreApplication::processEvents();
    }
}

void TkvMainForm::MakeScriptClick(QObject*) {
    // Every login text is written in plain: the address book's password guards it.
    if (!::DirectoryDlg || !::DirectoryDlg->CheckPassword(false)) return;
    // The user confirms that every open session goes into the script.
    if (ScriptConfirm ? !ScriptConfirm()
                      : !ConfirmBox(this, QString::fromUtf8("你確定要將所有連線製作成腳本嗎?")))
        return;
    // The file to write, asked for in a save dialog; a name without a dot
    // gets the .txt ending.
    std::string path;
    if (ScriptSaveName) {
        path = ScriptSaveName();
    } else {
        QFileDialog dlg(this, QString(), QString(),
                        QStringLiteral("Script files (*.txt);;All files (*)"));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
        path = QFile::encodeName(dlg.selectedFiles().first()).toStdString();
    }
    if (path.empty()) return;
    path = session::ScriptFileName(path);
    // One block per session; a session whose lines would not read back as
    // the same site is left out and named afterwards.
    std::vector<std::string> lines;
    QStringList refused;
    for (TConnection* s : Sessions) {
        const session::TScriptSite site{s->SiteName, s->HostName(), s->Port(), s->SavedKeyWord,
                                        s->LoginScript};
        if (session::ScriptSiteWritable(site))
            session::AppendScriptLines(site, lines);
        else
            refused << Q(s->SiteName);
    }
    // The file holds login texts: it is written readable by the user only.
    try {
        session::WritePrivateFile(path, session::ScriptFileText(lines));
    } catch (const std::exception&) {
        win::ShowWriteErrorOnce(path);
        return;
    }
    if (!refused.isEmpty())
        ScriptBox(QString::fromUtf8("下列連線的站名、觸發字串、位址或簽入字串無法寫入腳本, "
                                    "未匯出:\r") +
                  refused.join(", "));
}
