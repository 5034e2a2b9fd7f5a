// TQuillonFrm: building the window, the command table, settings, start and close.
#include "sitelist/QuillonForm.h"

#include "dialogs/AboutDialog.h"
#include "platform/Artwork.h"
#include "platform/SignalClose.h"
#include "platform/WindowFrame.h"
#include "platform/core/Files.h"
#include "sitelist/FindSiteDialog.h"
#include "sitelist/SetSiteDialog.h"
#include "sitelist/SiteMessages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeWidget>

using namespace sitelist;

// Builds the whole window before anything is loaded. The two views and the splitter come first,
// then the actions, the menus and the signal hookups, and FormCreate runs last. That order matters
// because ApplySettings sizes the splitter and the list's header columns, so both must already
// exist.
TQuillonFrm::TQuillonFrm(std::string dataFolder, std::string programFolder,
                         std::unique_ptr<TSiteServer> server,
                         std::unique_ptr<TTerminalStarter> starter, QWidget* parent)
    : QMainWindow(parent), FDataFolder(std::move(dataFolder)),
      FProgramFolder(std::move(programFolder)), FFile(FDataFolder + "Quillon.txt"),
      FServer(std::move(server)), FStarter(std::move(starter)) {
    setObjectName("QuillonFrm");
    setWindowTitle(QuillonTitle());

    TreeView = new QTreeWidget;
    TreeView->setObjectName("TreeView");
    TreeView->setHeaderHidden(true);
    TreeView->setEditTriggers(QAbstractItemView::EditKeyPressed);
    TreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView = new QTreeWidget;
    ListView->setObjectName("ListView");
    ListView->setColumnCount(4);
    ListView->setHeaderLabels({"站台名稱", "位址", "通訊埠", "備註"});
    ListView->setRootIsDecorated(false);
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView->setEditTriggers(QAbstractItemView::EditKeyPressed);
    ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    Splitter = new QSplitter;
    Splitter->addWidget(TreeView);
    Splitter->addWidget(ListView);
    Splitter->setStretchFactor(1, 1);
    setCentralWidget(BuildMainBar(Splitter));
    StatusPanel = new QLabel;
    statusBar()->addWidget(StatusPanel);

    BuildCommands();
    BuildMenus();
    TreeView->installEventFilter(this);
    ListView->installEventFilter(this);
    // The site list reports its changes to this form until the destructor clears the observer
    // again.
    FSites.SetObserver(this);
    // A folder is taken once it is selected, however that came about.
    connect(TreeView, &QTreeWidget::itemSelectionChanged, this, [this] { TreeViewChange(); });
    connect(TreeView, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item) { TreeItemEdited(item); });
    connect(ListView, &QTreeWidget::itemSelectionChanged, this, [this] { ListViewChange(); });
    connect(ListView, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) { ListItemEdited(item, column); });
    // A double-click connects only when the selection holds at least one site line, so
    // double-clicking elsewhere does nothing.
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!SelectedSiteLines().empty()) ConnectClick();
    });
    for (QTreeWidget* view : {TreeView, ListView})
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
            PopupMenu->popup(view->viewport()->mapToGlobal(at));
        });

    // The server's callbacks are set only when a server was passed in; a form without one never
    // opens a channel.
    if (FServer) {
        FServer->OnConnect = [this](win::HWND h) { IPCServerConnect(h); };
        FServer->OnClientData = [this](const std::string& a, win::HWND h) {
            IPCServerClientData(a, h);
        };
        FServer->OnDisconnect = [this](win::HWND h) { IPCServerDisconnect(h); };
        FServer->OnAfterClose = [this] { IPCServerAfterClose(); };
    }
    // FormCreate loads the settings and the site file and creates the dialogs, and it needs every
    // widget and action built above.
    FormCreate();
}

// FServer is a member and is destroyed only after this body has run. Its callbacks are emptied
// first, so anything it would fire while being destroyed no longer reaches the form.
TQuillonFrm::~TQuillonFrm() {
    FSites.SetObserver(nullptr);
    if (FServer) {
        FServer->OnConnect = nullptr;
        FServer->OnClientData = nullptr;
        FServer->OnDisconnect = nullptr;
        FServer->OnAfterClose = nullptr;
    }
}

// ---- the command table -----------------------------------------------------------------

void TQuillonFrm::BuildCommands() {
    // One row per command. Slot receives the created QAction, a null Handler leaves the action
    // unconnected, and an empty Icon gives no picture.
    struct TCommand {
        QAction** Slot;
        const char* Caption;
        QKeySequence Key;
        void (TQuillonFrm::*Handler)();
        const char* Icon = ""; // its picture's freedesktop icon name, "" = none
    };
    const TCommand commands[] = {
        {&ConnectAct, "連線", QKeySequence("Alt+C"), &TQuillonFrm::ConnectClick, "bp-connect"},
        {&ConnectAllAct, "全部連線", {}, &TQuillonFrm::ConnectAllClick, "bp-connect-all"},
        {&FindAct, "搜尋站台", QKeySequence("Ctrl+F"), &TQuillonFrm::FindClick, "edit-find"},
        {&CreateFolderAct, "新增資料匣", QKeySequence("Alt+R"), &TQuillonFrm::CreateFolderClick,
         "folder-new"},
        {&CreateSiteAct, "新增站台", QKeySequence("Alt+S"), &TQuillonFrm::CreateSiteClick,
         "bp-site-new"},
        {&ModifyAct, "修改", QKeySequence("Alt+M"), &TQuillonFrm::Modify1Click,
         "document-properties"},
        {&DeleteAct, "刪除", QKeySequence("Alt+D"), &TQuillonFrm::Delete1Click, "edit-delete"},
        {&CutAct, "剪下", QKeySequence("Alt+T"), nullptr, "edit-cut"}, // Cut has no action
        {&CopyAct, "複製", QKeySequence("Alt+Y"), &TQuillonFrm::Copy1Click, "edit-copy"},
        {&PasteAct, "貼上", QKeySequence("Alt+U"), &TQuillonFrm::Paste1Click, "edit-paste"},
        {&ExpandSubDirectoryAct, "展開子目錄", {}, &TQuillonFrm::ExpandSubDirectoryClick},
        {&ExpandAllSubDirectoryAct, "展開全部目錄", {}, &TQuillonFrm::ExpandAllSubDirectoryClick},
        {&LoadSiteListAct, "插入站台列表...", {}, &TQuillonFrm::LoadSiteListClick},
        {&ExitProgramAct, "結束", QKeySequence("Alt+F4"), &TQuillonFrm::ExitProgramClick},
        {&AboutAct, "關於...", {}, &TQuillonFrm::A1Click},
    };
    // Each action is added to the window with a window-wide shortcut context, so its key works
    // whichever view has the focus.
    for (const TCommand& c : commands) {
        QAction* a = new QAction(c.Caption, this);
        a->setShortcut(c.Key);
        a->setShortcutContext(Qt::WindowShortcut);
        if (*c.Icon) a->setIcon(win::ToolbarIcon(QString::fromLatin1(c.Icon)));
        if (c.Handler) connect(a, &QAction::triggered, this, c.Handler);
        addAction(a);
        *c.Slot = a;
    }
    // The toolbar's show/hide action comes from the main bar, not from this table.
    ToolBarAct = MainBarViewAction();
    // These seven actions start disabled, while Find, the create commands, the expand commands,
    // import, exit and About start enabled.
    for (QAction* a : {ConnectAct, ConnectAllAct, CutAct, CopyAct, DeleteAct, ModifyAct, PasteAct})
        a->setEnabled(false);
}

void TQuillonFrm::BuildMenus() {
    QMenu* file = menuBar()->addMenu("檔案(&F)");
    file->addAction(LoadSiteListAct);
    file->addSeparator();
    file->addAction(ExitProgramAct);
    QMenu* edit = menuBar()->addMenu("編輯(&E)");
    for (QAction* a : {CreateFolderAct, CreateSiteAct, ModifyAct, DeleteAct})
        edit->addAction(a);
    edit->addSeparator();
    for (QAction* a : {CutAct, CopyAct, PasteAct})
        edit->addAction(a);
    edit->addSeparator();
    edit->addAction(FindAct);
    QMenu* site = menuBar()->addMenu("站台(&B)");
    site->addAction(ConnectAct);
    site->addAction(ConnectAllAct);
    QMenu* view = menuBar()->addMenu("檢視(&V)");
    view->addAction(ToolBarAct);
    view->addAction(ExpandSubDirectoryAct);
    view->addAction(ExpandAllSubDirectoryAct);
    QMenu* help = menuBar()->addMenu("說明(&H)");
    help->addAction(AboutAct);

    // The popup holds the same QAction objects as the menu bar, so enabling or disabling one
    // action changes both menus and its shortcut together.
    PopupMenu = new QMenu(this);
    for (QAction* a : {ConnectAct, ConnectAllAct})
        PopupMenu->addAction(a);
    PopupMenu->addSeparator();
    for (QAction* a : {CreateFolderAct, CreateSiteAct, ModifyAct, DeleteAct})
        PopupMenu->addAction(a);
    PopupMenu->addSeparator();
    for (QAction* a : {CutAct, CopyAct, PasteAct})
        PopupMenu->addAction(a);
    PopupMenu->addSeparator();
    for (QAction* a : {ExpandSubDirectoryAct, ExpandAllSubDirectoryAct})
        PopupMenu->addAction(a);

    // The main bar is filled last, once every action it may show exists.
    FillMainBar();
}

// ---- settings -----------------------------------------------------------------------------

void TQuillonFrm::ApplySettings() {
    // With no primary screen, 800x600 is the screen size handed to Load.
    QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                    : QRect(0, 0, 800, 600);
    FSettings.Load(FDataFolder + "Quillon.ini", screen.width(), screen.height());
    std::vector<TRect> screens;
    for (QScreen* s : QGuiApplication::screens()) {
        QRect g = s->availableGeometry();
        screens.push_back({g.x(), g.y(), g.width(), g.height()});
    }
    // The stored window rectangle is fitted against each screen's available area rather than its
    // full geometry.
    TRect r = FitOnScreens(FSettings.Window, screens);
    // The stored place is the whole window's, title bar and borders
    // included: a first start fills the screen with the title bar on it.
    win::SetFrameRect(this, QRect(r.Left, r.Top, std::max(r.Width, 200), std::max(r.Height, 150)));
    // The tree gets its stored width and the list gets the rest of the window width, at least 1.
    // For example, a 1024-wide window with TreeWidth 250 gives {250, 774}, and a negative stored
    // width becomes 0.
    Splitter->setSizes(
        {std::max(FSettings.TreeWidth, 0), std::max(r.Width - FSettings.TreeWidth, 1)});
    // Negative stored column widths are clamped to 0 before the four header sections are sized.
    for (int i = 0; i < 4; ++i)
        ListView->header()->resizeSection(i, std::max(FSettings.ColWidth[i], 0));
    ApplyToolbarSettings();
}

void TQuillonFrm::StoreSettings() {
    // The frame rectangle is read back, so ApplySettings restores the same whole-window place on
    // the next start.
    const QRect g = win::FrameRect(this);
    FSettings.Window = {g.x(), g.y(), g.width(), g.height()};
    // FindSiteDlg must already exist, which holds once FormCreate has run.
    FSettings.KeyWord = FindSiteDlg->KeyWord();
    // value(0) yields 0 if the splitter reports no sizes.
    FSettings.TreeWidth = Splitter->sizes().value(0);
    FSettings.ItemIndex = SelectedNode();
    for (int i = 0; i < 4; ++i)
        FSettings.ColWidth[i] = ListView->header()->sectionSize(i);
    StoreToolbarSettings();
    std::string path = FDataFolder + "Quillon.ini";
    // A failed save is only reported. FormClose goes on closing either way.
    try {
        FSettings.Save(path);
    } catch (const win::EFileError&) {
        SiteError(this, WriteErrorMessage(path));
    }
}

// ---- start and close ---------------------------------------------------------------------------

void TQuillonFrm::FormCreate() {
    ApplySettings();
    SetSiteDlg = new TSetSiteDlg(this);
    // Anything thrown while loading or selecting is swallowed, so FindSiteDlg and the import
    // chooser below are still created.
    try {
        LoadSiteFile(FFile.Path());
        // A stale stored index, or -1, falls outside 0..NodeCount-1, and then nothing is selected.
        if (FSettings.ItemIndex >= 0 && FSettings.ItemIndex < FSites.NodeCount())
            SelectNode(FSettings.ItemIndex);
    } catch (...) {
        // A damaged list shows what could be read.
    }
    // The find dialog starts with the stored keyword, and a site chosen in it connects through
    // ConnectSite with the port the dialog passes.
    FindSiteDlg = new TFindSiteDlg(
        FSites, FSettings.KeyWord,
        [this](const TSiteFields& s, int port) { ConnectSite(s.Alias, s.Address, port); }, this);
    // The import file chooser opens at the site file's own path.
    ChooseImportFile = [this] {
        return QFileDialog::getOpenFileName(this, {}, QString::fromStdString(FFile.Path()),
                                            "Text files (*.txt);;All files (*.*)");
    };
}

// The first site file of the run: loaded whole, or an unreadable one named.
void TQuillonFrm::LoadSiteFile(const std::string& path) {
    TSiteFile::TLoad load;
    {
        // A signal while a big list is read (and its tree built) ends the
        // start at once: nothing of it is written.
        win::TEndAtOnceOnSignals endAtOnce;
        // The signal guard lives only for this block, so it has ended before any error dialog
        // appears.
        load = FFile.Load(FSites);
    }
    // The read error is shown only when the caller's path is the site file's own path.
    if (load == TSiteFile::TLoad::Unreadable && path == FFile.Path())
        SiteError(this, FFile.ReadErrorText());
    // The views are filled even after an unreadable file, showing whatever FSites holds.
    FillSiteList();
}

void TQuillonFrm::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Spontaneous show events come from the window system, for example a restore from the
    // minimised state. Only shows requested by the program re-run FormShow.
    if (!e->spontaneous()) FormShow();
}

void TQuillonFrm::FormShow() {
    // The client flag is cleared on every FormShow, even when there is no server.
    FClientConnected = false;
    if (!FServer) return;
    // The session name is cleared only while the server is inactive, so an open channel keeps its
    // name.
    if (!FServer->Active()) FServer->ClearSessionName();
    try {
        // If opening fails, the message is shown and the window stays up without a channel.
        FServer->Open();
    } catch (const std::exception& e) {
        // Without a channel every site takes the start road.
        SiteError(this, e.what());
    }
}

bool TQuillonFrm::FormClose() {
    if (FConnectAllRunning) {
        // Connect-all ends first; it closes the window when it has.
        FClosing = true;
        // The loop pointer can be null when connect-all is not waiting, and then only FClosing
        // tells it to close.
        if (FWaitLoop) FWaitLoop->quit();
        return false;
    }
    // Settings are stored before the question about the site list, so they are written even when
    // Cancel keeps the window open.
    StoreSettings();
    if (FSites.Modified) {
        auto answer =
            SiteMessageBox(this, TMsgKind::Confirmation, "你確定要儲存更動後的站台列表嗎?",
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Cancel keeps the window open, No closes without saving, and Yes saves first, keeping the
        // window open if the save reports an error.
        if (answer == QMessageBox::Cancel) return false;
        if (answer == QMessageBox::Yes) {
            std::string error = FFile.Save(FSites);
            if (!error.empty()) {
                SiteError(this, error);
                return false;
            }
        }
    }
    // The server is closed only once closing is certain.
    if (FServer) FServer->Close();
    return true;
}

void TQuillonFrm::closeEvent(QCloseEvent* e) {
    // Both the window's close button and ExitProgramClick come through here, so the save question
    // is asked on every close.
    if (FormClose())
        e->accept();
    else
        e->ignore();
}

void TQuillonFrm::ExitProgramClick() {
    close();
}

void TQuillonFrm::ToolBarClick() {
    // Triggering the action sends the toolbar toggle through the same path as its menu item.
    ToolBarAct->trigger();
}

void TQuillonFrm::A1Click() {
    // The About dialog is modal and lives on the stack only until exec returns.
    TAboutDlg about(QuillonTitle(), this);
    about.exec();
}

void TQuillonFrm::FindClick() {
    // The one find dialog is reused, so it keeps its keyword between searches.
    FindSiteDlg->exec();
}
