// TDirectoryDlg: building the controls, creation and destruction, showing
// and storing a site, and the enabling rules of the groups.
#include "dialogs/DirectoryDialog.h"

#include "controls/HotBitBtn.h"
#include "dialogs/PasswdDialog.h"
#include "dialogs/SiteList.h"
#include "platform/CodePage.h"
#include "platform/core/WriteError.h"
#include "session/core/KeysFile.h"
#include "session/core/ProfileEdit.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using session::TSite;

namespace {

// Picture style labels in the order of the stored PictureStyle index 0 to 4; ShowSite maps any
// index outside that range to the last one.
const char* const kPictureStyles[] = {"原圖置中", "原圖排列", "調整置中", "調整排列", "展開"};

std::string Big5(const QString& s) {
    // Site names and values are stored as Big5 bytes; these two helpers convert between the bytes
    // and the shown text.
    return win::QStringToBig5(s);
}

QString Text(const std::string& s) {
    return win::Big5ToQString(s);
}

// Colours are stored as 0x00BBGGRR.
QColor FromStored(int c) {
    // Example: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

// The directory password lives in the book's settings section.
class TDirectoryDlg::TStore : public session::TPasswordStore {
public:
    // Holds a reference to the dialog's directory file, so it lives only as long as the
    // CheckPassword call that creates it.
    explicit TStore(const session::TDirectoryFile& file) : FFile(file) {}
    std::string Read() override { return session::ReadDirectoryPassword(FFile.Read()); }
    // A failed edit shows the write error once and returns false instead of throwing.
    bool Write(const std::string& plain) override {
        try {
            FFile.Edit([&](win::TIniText& t) { session::WriteDirectoryPassword(t, plain); });
            return true;
        } catch (const std::exception&) {
            win::ShowWriteErrorOnce(FFile.Path());
            return false;
        }
    }

private:
    const session::TDirectoryFile& FFile;
};

TDirectoryDlg::TDirectoryDlg(TDirectoryHost& host, int screenWidth,
                             std::vector<std::string> defaultHosts, QWidget* parent)
    : QDialog(parent), FHost(host), FFile(host.SettingsDir() + "Directory.ini"),
      FKeysFile(host.SettingsDir() + "Keys.ini"), FDefaultHosts(std::move(defaultHosts)) {
    setObjectName("DirectoryDlg");
    setWindowTitle("位址簿");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);
    // Paths, the default font size.
    FDefaultFontSize = session::DefaultFontSizeForWidth(screenWidth);
    BuildControls();

    // The key maps, with the "Default" map completed.
    win::TIniText keys = session::ReadProfile(FKeysFile);
    // Sorted first, so each sorted insert appends: a file of many maps or
    // sites fills its list in n log n.
    for (const auto& name : SortedForDisplay(
             keys.Sections(), [](const std::string& n) { return win::Big5ToQString(n); }))
        InsertSortedComboItem(KeyTypeComboBox, name);
    try {
        win::TIniText edit = session::ReadProfileForEdit(FKeysFile);
        if (session::EnsureDefaultKeyMap(edit)) session::WriteProfile(FKeysFile, edit);
    } catch (const std::exception&) {
        win::ShowWriteErrorOnce(FKeysFile);
    }
    if (FindComboItem(KeyTypeComboBox, std::string(session::kDefaultKeyMap)) < 0)
        InsertSortedComboItem(KeyTypeComboBox, std::string(session::kDefaultKeyMap));

    // The sites, and the default site when the book has none.
    win::TIniText book = FFile.Read();
    // Sites are sorted by display name, and each row's check mark comes from the site's stored
    // Check value.
    for (const auto& alias : SortedForDisplay(session::SiteAliases(book), [](const std::string& a) {
             return Text(session::SiteDisplayName(a));
         }))
        AddAlias(alias, session::ReadSite(book, alias, FDefaultFontSize).Check);
    // A book without the default site gets one written from the default hosts and a random
    // generator, and it is listed unchecked.
    if (IndexOfSite(session::DefaultSiteName()) < 0) {
        std::mt19937 random(std::random_device{}());
        EditBook([&](win::TIniText& t) { session::EnsureDefaultSite(t, FDefaultHosts, random); });
        AddAlias(session::DefaultSiteName(), false);
    }
    // The default site's settings.
    ReloadDefaultSite();
    // The edit shows the default site's key until ShowSite fills it from a selected site.
    AutoSendKeyEdit->setText(Text(FDefaultSite.AutoSendKey));

    // The selection of the last run.
    std::string selected;
    // ItemIndex holds the alias of the last selection; a missing or unlisted alias selects the
    // first row, or none on an empty list.
    FFile.Read().Find(session::kSettingSection, "ItemIndex", &selected);
    int row = IndexOfSite(selected);
    // SelectRow suppresses RowChanged, so nothing is loaded and no password is asked here.
    SelectRow(row >= 0 ? row : (Count() > 0 ? 0 : -1));

    // The list's columns and the apply box.
    win::TIniFile settings(FHost.SettingsFileName());
    // The stored column count defaults to 2 and is kept within 0 to 5.
    SetColumns(std::clamp(settings.ReadInteger("DirectoryDialog", "Field", 2), 0, 5));
    ApplyCheckBox->setChecked(settings.ReadBool("DirectoryDialog", "ApplyCheckBox", true));

    // The list's colours; the selected site, whose login rule waits for
    // the first show (no question before any window is up).
    SetListColors(FHost.ListColor(), FHost.ListFontColor());
    if (ItemIndex() >= 0) {
        // The site is shown without LoginRule; showEvent runs it on the first show.
        ShowSite(session::ReadSite(FFile.Read(), ItemAlias(ItemIndex()), FDefaultFontSize));
        AliasEdit->setText(CheckListBox->currentItem()->text());
    }
    EnableSiteButtons(Count() > 0);
}

TDirectoryDlg::~TDirectoryDlg() {
    // The current alias and each row's check mark are written in one edit; a failure shows the
    // write error once.
    std::string selected = ItemIndex() >= 0 ? ItemAlias(ItemIndex()) : std::string();
    std::vector<std::pair<std::string, bool>> marks;
    for (int i = 0; i < Count(); ++i)
        marks.emplace_back(ItemAlias(i), ItemChecked(i));
    EditBook([&](win::TIniText& t) {
        session::SetProfileValue(t, session::kSettingSection, "ItemIndex", selected);
        for (const auto& [alias, checked] : marks)
            t.Set(alias, "Check", checked ? "1" : "0");
    });
}

bool TDirectoryDlg::EditBook(const std::function<void(win::TIniText&)>& change) {
    // The edit is applied to the book; any exception becomes a single error message and a false
    // result.
    try {
        FFile.Edit(change);
        return true;
    } catch (const std::exception&) {
        win::ShowWriteErrorOnce(FFile.Path());
        return false;
    }
}

void TDirectoryDlg::WriteDialogSetting(const char* key, int value) {
    try {
        // A failed write of a dialog setting is reported once and otherwise ignored.
        win::TIniFile(FHost.SettingsFileName()).WriteInteger("DirectoryDialog", key, value);
    } catch (const std::exception&) {
        win::ShowWriteErrorOnce(FHost.SettingsFileName());
    }
}

// ---- building ----------------------------------------------------------------

void TDirectoryDlg::BuildControls() {
    // Returns the same pointer, typed, so creation and naming fit in one expression.
    auto named = [](auto* w, const char* name) {
        w->setObjectName(name);
        return w;
    };
    auto button = [&](const char* caption, const char* name) {
        auto* b = named(new THotBitBtn(this), name);
        b->setText(QString::fromUtf8(caption));
        // Helper buttons never become the default, so Enter stays with the Connect button, which
        // is built without the helper and made the default.
        b->setAutoDefault(false);
        return b;
    };
    CheckListBox = named(new QListWidget(this), "CheckListBox");
    CheckListBox->setContextMenuPolicy(Qt::CustomContextMenu);
    CheckListBox->setMinimumWidth(260);
    AliasEdit = named(new QLineEdit(this), "AliasEdit");
    HostEdit = named(new QLineEdit(this), "HostEdit");
    PortEdit = named(new QLineEdit(this), "PortEdit");
    // At most five characters.
    PortEdit->setMaxLength(5);

    FontGroupBox = named(new QGroupBox("字型", this), "FontGroupBox");
    FontHotBitBtn = button("字型(&F)", "FontHotBitBtn");
    FontStaticText = named(new QLabel(this), "FontStaticText");
    FontSizeLabel = named(new QLabel("大小:", this), "FontSizeLabel");
    FontSizeStaticText = named(new QLabel(this), "FontSizeStaticText");
    SpaceVLabel = named(new QLabel("行距:", this), "SpaceVLabel");
    SpaceVSpinEdit = named(new QSpinBox(this), "SpaceVSpinEdit");
    // Line spacing from 0 to 50; the interval spin box below takes 1 to 3600 seconds.
    SpaceVSpinEdit->setRange(0, 50);
    RowEdit = named(new QLineEdit(this), "RowEdit");
    ColumnEdit = named(new QLineEdit(this), "ColumnEdit");
    auto* fontGrid = new QGridLayout(FontGroupBox);
    fontGrid->addWidget(FontHotBitBtn, 0, 0);
    fontGrid->addWidget(FontStaticText, 0, 1, 1, 3);
    fontGrid->addWidget(FontSizeLabel, 1, 0);
    fontGrid->addWidget(FontSizeStaticText, 1, 1);
    fontGrid->addWidget(SpaceVLabel, 1, 2);
    fontGrid->addWidget(SpaceVSpinEdit, 1, 3);
    fontGrid->addWidget(new QLabel("列數:", this), 2, 0);
    fontGrid->addWidget(RowEdit, 2, 1);
    fontGrid->addWidget(new QLabel("行數:", this), 2, 2);
    fontGrid->addWidget(ColumnEdit, 2, 3);

    OptionGroupBox = named(new QGroupBox("選項", this), "OptionGroupBox");
    LocalEchoCheckBox = named(new QCheckBox("本地回應(&E)", this), "LocalEchoCheckBox");
    MonoChromeCheckBox = named(new QCheckBox("單色(&M)", this), "MonoChromeCheckBox");
    HyperlinkCheckBox = named(new QCheckBox("超連結(&H)", this), "HyperlinkCheckBox");
    AutoWrapCheckBox = named(new QCheckBox("自動換行(&W)", this), "AutoWrapCheckBox");
    KeyTypeComboBox = named(new QComboBox(this), "KeyTypeComboBox");
    auto* optGrid = new QGridLayout(OptionGroupBox);
    optGrid->addWidget(LocalEchoCheckBox, 0, 0);
    optGrid->addWidget(MonoChromeCheckBox, 0, 1);
    optGrid->addWidget(HyperlinkCheckBox, 1, 0);
    optGrid->addWidget(AutoWrapCheckBox, 1, 1);
    optGrid->addWidget(new QLabel("鍵盤對映:", this), 2, 0);
    optGrid->addWidget(KeyTypeComboBox, 2, 1);

    LoginGroupBox = named(new QGroupBox("自動簽入", this), "LoginGroupBox");
    LoginCheckBox = named(new QCheckBox("自動簽入(&L)", this), "LoginCheckBox");
    TriggerStrLabel = named(new QLabel("觸發字串:", this), "TriggerStrLabel");
    TriggerStrEdit = named(new QLineEdit(this), "TriggerStrEdit");
    LoginStrHotBitBtn = button("字串(&T)", "LoginStrHotBitBtn");
    auto* loginGrid = new QGridLayout(LoginGroupBox);
    loginGrid->addWidget(LoginCheckBox, 0, 0);
    loginGrid->addWidget(LoginStrHotBitBtn, 0, 1);
    loginGrid->addWidget(TriggerStrLabel, 1, 0);
    loginGrid->addWidget(TriggerStrEdit, 1, 1);

    AutoSendGroupBox = named(new QGroupBox("防閒置", this), "AutoSendGroupBox");
    ForeAutoSendKeyCheckBox = named(new QCheckBox("前景(&G)", this), "ForeAutoSendKeyCheckBox");
    BackAutoSendKeyCheckBox = named(new QCheckBox("背景(&B)", this), "BackAutoSendKeyCheckBox");
    AutoSendKeyLabel = named(new QLabel("字串:", this), "AutoSendKeyLabel");
    AutoSendKeyEdit = named(new QLineEdit(this), "AutoSendKeyEdit");
    AutoSendKeyIntervalLabel = named(new QLabel("間隔(秒):", this), "AutoSendKeyIntervalLabel");
    AutoSendKeyIntervalSpinEdit = named(new QSpinBox(this), "AutoSendKeyIntervalSpinEdit");
    AutoSendKeyIntervalSpinEdit->setRange(1, 3600);
    auto* sendGrid = new QGridLayout(AutoSendGroupBox);
    sendGrid->addWidget(ForeAutoSendKeyCheckBox, 0, 0);
    sendGrid->addWidget(BackAutoSendKeyCheckBox, 0, 1);
    sendGrid->addWidget(AutoSendKeyLabel, 1, 0);
    sendGrid->addWidget(AutoSendKeyEdit, 1, 1);
    sendGrid->addWidget(AutoSendKeyIntervalLabel, 2, 0);
    sendGrid->addWidget(AutoSendKeyIntervalSpinEdit, 2, 1);

    PictureGroupBox = named(new QGroupBox("背景", this), "PictureGroupBox");
    PictureCheckBox = named(new QCheckBox("背景圖片(&P)", this), "PictureCheckBox");
    PictureStaticText = named(new QLabel(this), "PictureStaticText");
    OpenSpeedButton = button("...", "OpenSpeedButton");
    PictureStyleComboBox = named(new QComboBox(this), "PictureStyleComboBox");
    for (const char* s : kPictureStyles)
        PictureStyleComboBox->addItem(s);
    ColorLabel = named(new QLabel("顏色:", this), "ColorLabel");
    ColorStaticText = named(new QLabel(this), "ColorStaticText");
    ColorStaticText->setAutoFillBackground(true);
    ColorStaticText->setFrameShape(QFrame::Panel);
    ColorStaticText->setMinimumSize(40, 18);
    // The swatch is a label; the dialog's event filter turns a press on it into ColorClick.
    ColorStaticText->installEventFilter(this);
    TransparentCheckBox = named(new QCheckBox("透明(&R)", this), "TransparentCheckBox");
    TransparencyEdit = named(new QLineEdit(this), "TransparencyEdit");
    auto* picGrid = new QGridLayout(PictureGroupBox);
    picGrid->addWidget(PictureCheckBox, 0, 0);
    picGrid->addWidget(PictureStaticText, 0, 1);
    picGrid->addWidget(OpenSpeedButton, 0, 2);
    picGrid->addWidget(PictureStyleComboBox, 1, 0, 1, 3);
    picGrid->addWidget(ColorLabel, 2, 0);
    picGrid->addWidget(ColorStaticText, 2, 1);
    picGrid->addWidget(TransparentCheckBox, 3, 0);
    picGrid->addWidget(TransparencyEdit, 3, 1);

    JumpHotBitBtn = button("跳至(&J)", "JumpHotBitBtn");
    // Kept disabled until showEvent asks the host whether there is a current site.
    JumpHotBitBtn->setEnabled(false);
    NewHotBitBtn = button("新增(&N)", "NewHotBitBtn");
    DeleteHotBitBtn = button("刪除(&D)", "DeleteHotBitBtn");
    UpdateHotBitBtn = button("更新(&U)", "UpdateHotBitBtn");
    ConnectHotBitBtn = named(new THotBitBtn(this), "ConnectHotBitBtn");
    ConnectHotBitBtn->setText(QString::fromUtf8("連線(&C)"));
    ConnectHotBitBtn->setDefault(true);
    MakeScriptHotBitBtn = button("製作腳本(&M)", "MakeScriptHotBitBtn");
    SelectAllHotBitBtn = button("全選(&Q)", "SelectAllHotBitBtn");
    SelectNoneHotBitBtn = button("全不選(&Z)", "SelectNoneHotBitBtn");
    SelectReverseHotBitBtn = button("反向(&X)", "SelectReverseHotBitBtn");
    ApplyCheckBox = named(new QCheckBox("勾選(&V)", this), "ApplyCheckBox");

    auto* host = new QFormLayout;
    host->addRow("別名:", AliasEdit);
    host->addRow("位址:", HostEdit);
    host->addRow("連接埠:", PortEdit);
    auto* groups = new QGridLayout;
    groups->addLayout(host, 0, 0);
    groups->addWidget(FontGroupBox, 0, 1);
    groups->addWidget(OptionGroupBox, 1, 0);
    groups->addWidget(LoginGroupBox, 1, 1);
    groups->addWidget(AutoSendGroupBox, 2, 0);
    groups->addWidget(PictureGroupBox, 2, 1);
    auto* functions = new QHBoxLayout;
    for (auto* b :
         {JumpHotBitBtn, NewHotBitBtn, DeleteHotBitBtn, UpdateHotBitBtn, ConnectHotBitBtn,
          MakeScriptHotBitBtn, SelectAllHotBitBtn, SelectNoneHotBitBtn, SelectReverseHotBitBtn})
        functions->addWidget(b);
    functions->addWidget(ApplyCheckBox);
    auto* right = new QVBoxLayout;
    right->addLayout(groups);
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(CheckListBox, 1);
    top->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(functions);

    // The list's menu: column count and the list colours.
    ListMenu = new QMenu(this);
    QMenu* fields = ListMenu->addMenu("欄位數(&F)");
    auto* fieldGroup = new QActionGroup(this);
    for (int i = 1; i <= 5; ++i) {
        QAction* a = fields->addAction(QString("&%1").arg(i));
        a->setCheckable(true);
        fieldGroup->addAction(a);
        FieldItems.push_back(a);
        // Entry 1 stores 0, which lays out a single column just as 1 does; SetColumns maps 0 back
        // to the entry "1".
        connect(a, &QAction::triggered, this, [this, i] {
            int field = i == 1 ? 0 : i;
            SetColumns(field);
            WriteDialogSetting("Field", field);
        });
    }
    connect(ListMenu->addAction("清單背景顏色(&B)"), &QAction::triggered, this,
            [this] { FHost.ListBackgroundColorClick(); });
    connect(ListMenu->addAction("清單字型顏色(&C)"), &QAction::triggered, this,
            [this] { FHost.ListFontColorClick(); });
    connect(CheckListBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ListMenu->popup(CheckListBox->viewport()->mapToGlobal(p)); });

    GroupMenu(FontGroupBox, session::sgFont, "字型(&S)");
    GroupMenu(OptionGroupBox, session::sgOptions, "選項(&S)");
    GroupMenu(LoginGroupBox, session::sgLogin, "自動簽入(&S)");
    GroupMenu(AutoSendGroupBox, session::sgAutoSend, "防閒置(&S)");
    GroupMenu(PictureGroupBox, session::sgPicture, "背景(&S)");

    // Every change of current row reaches RowChanged, which SelectRow mutes while it selects.
    connect(CheckListBox, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item) { RowChanged(item); });
    connect(CheckListBox, &QListWidget::itemClicked, this, &TDirectoryDlg::ListClick);
    // The viewport filter records the current row at each press, before the click can change it,
    // for ListClick.
    CheckListBox->viewport()->installEventFilter(this);
    connect(CheckListBox, &QListWidget::itemDoubleClicked, this, [this] { ConnectClick(); });
    connect(NewHotBitBtn, &QPushButton::clicked, this, &TDirectoryDlg::NewClick);
    connect(UpdateHotBitBtn, &QPushButton::clicked, this, &TDirectoryDlg::UpdateClick);
    connect(DeleteHotBitBtn, &QPushButton::clicked, this, &TDirectoryDlg::DeleteClick);
    connect(ConnectHotBitBtn, &QPushButton::clicked, this, &TDirectoryDlg::ConnectClick);
    connect(JumpHotBitBtn, &QPushButton::clicked, this, &TDirectoryDlg::JumpClick);
    connect(MakeScriptHotBitBtn, &QPushButton::clicked, this, &TDirectoryDlg::MakeScriptClick);
    connect(SelectAllHotBitBtn, &QPushButton::clicked, this, &TDirectoryDlg::SelectAllClick);
    connect(SelectNoneHotBitBtn, &QPushButton::clicked, this, &TDirectoryDlg::SelectNoneClick);
    connect(SelectReverseHotBitBtn, &QPushButton::clicked, this,
            &TDirectoryDlg::SelectReverseClick);
    connect(ApplyCheckBox, &QCheckBox::clicked, this,
            [this](bool on) { WriteDialogSetting("ApplyCheckBox", on ? 1 : 0); });
    connect(LoginCheckBox, &QCheckBox::clicked, this, &TDirectoryDlg::LoginCheckBoxClick);
    connect(LoginStrHotBitBtn, &QPushButton::clicked, this, &TDirectoryDlg::LoginStrClick);
    connect(FontHotBitBtn, &QPushButton::clicked, this, &TDirectoryDlg::FontClick);
    connect(OpenSpeedButton, &QPushButton::clicked, this, &TDirectoryDlg::OpenPictureClick);
    // toggled rather than clicked, so changes made by code run the rules as well as the user's
    // clicks.
    connect(ForeAutoSendKeyCheckBox, &QCheckBox::toggled, this, [this] { AutoSendRule(); });
    connect(BackAutoSendKeyCheckBox, &QCheckBox::toggled, this, [this] { AutoSendRule(); });
    connect(PictureCheckBox, &QCheckBox::toggled, this, [this] { PictureRule(); });
    connect(TransparentCheckBox, &QCheckBox::toggled, this, [this] { PictureRule(); });
    resize(900, 560);
}

QMenu* TDirectoryDlg::GroupMenu(QGroupBox* box, unsigned group, const char* name) {
    auto* menu = new QMenu(box);
    QMenu* own = menu->addMenu(name);
    QMenu* all = menu->addMenu("所有參數(&A)");
    QAction* ownChecked = own->addAction("複製到勾選項目(&V)");
    own->addAction("複製到所有項目(&A)", this, [this, group] { CopyGroup(group, false); });
    QAction* allChecked = all->addAction("複製到勾選項目(&V)");
    all->addAction("複製到所有項目(&A)", this, [this] { CopyAllGroups(false); });
    connect(ownChecked, &QAction::triggered, this, [this, group] { CopyGroup(group, true); });
    connect(allChecked, &QAction::triggered, this, [this] { CopyAllGroups(true); });
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    // The entries that copy to checked rows are enabled only when some row is checked, judged at
    // each popup.
    connect(box, &QWidget::customContextMenuRequested, this, [=, this](const QPoint& p) {
        bool any = CheckedCount() > 0;
        ownChecked->setEnabled(any);
        allChecked->setEnabled(any);
        menu->popup(box->mapToGlobal(p));
    });
    return menu;
}

// ---- the list ------------------------------------------------------------------

int TDirectoryDlg::AddAlias(const std::string& alias, bool checked) {
    // Inserted at its sorted place; the returned row is where it landed.
    int row = InsertSortedSiteItem(CheckListBox, alias, Text(session::SiteDisplayName(alias)));
    QListWidgetItem* item = CheckListBox->item(row);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return row;
}

int TDirectoryDlg::IndexOfSite(const std::string& alias) const {
    return FindSiteItem(CheckListBox, alias);
}

int TDirectoryDlg::ItemIndex() const {
    return CheckListBox->currentRow();
}

std::string TDirectoryDlg::ItemAlias(int row) const {
    return SiteItemBytes(CheckListBox->item(row));
}

bool TDirectoryDlg::ItemChecked(int row) const {
    QListWidgetItem* item = CheckListBox->item(row);
    return item && item->checkState() == Qt::Checked;
}

int TDirectoryDlg::Count() const {
    return CheckListBox->count();
}

int TDirectoryDlg::CheckedCount() const {
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += ItemChecked(i) ? 1 : 0;
    return n;
}

std::vector<std::string> TDirectoryDlg::TargetAliases() const {
    std::vector<std::string> aliases;
    // With the apply box on, the checked rows are the targets; with it off, or with nothing
    // checked, the current row alone, and none without a current row.
    if (ApplyCheckBox->isChecked())
        for (int i = 0; i < Count(); ++i)
            if (ItemChecked(i)) aliases.push_back(ItemAlias(i));
    if (aliases.empty() && ItemIndex() >= 0) aliases.push_back(ItemAlias(ItemIndex()));
    return aliases;
}

std::vector<std::string> TDirectoryDlg::ListedOnly(const std::vector<std::string>& aliases) const {
    std::vector<std::string> listed;
    for (const auto& a : aliases)
        if (IndexOfSite(a) >= 0) listed.push_back(a);
    return listed;
}

void TDirectoryDlg::SelectRow(int row) {
    const bool was = FSelecting;
    // The previous flag is restored rather than cleared, so a nested call leaves an outer
    // SelectRow still muted.
    FSelecting = true;
    if (row >= 0)
        CheckListBox->setCurrentRow(row);
    else
        CheckListBox->setCurrentItem(nullptr);
    FSelecting = was;
}

// Every way a row becomes current (a click of either button, the arrow
// keys, typing a name's first letters) shows its site, so the commands,
// which act on the current row, act on the site shown.
void TDirectoryDlg::RowChanged(QListWidgetItem* item) {
    if (FSelecting || !item) return;
    LoadSite(SiteItemBytes(item));
}

// A click on the row already current loads its site again (the typed
// changes go); a click that made its row current has loaded it.
void TDirectoryDlg::ListClick(QListWidgetItem* item) {
    // Example: with row 3 current, a click on row 3 reloads it; a click on row 5 finds row 3
    // recorded at the press and skips, since RowChanged already loaded row 5.
    if (!item || item != FPressCurrent) return;
    LoadSite(SiteItemBytes(item));
}

void TDirectoryDlg::SetColumns(int field) {
    FColumns = std::clamp(field, 0, 5);
    // Example: field 4 checks the fourth menu entry; 0 and 1 both check the first.
    int item = std::max(FColumns, 1) - 1;
    if (item < static_cast<int>(FieldItems.size()))
        FieldItems[static_cast<std::size_t>(item)]->setChecked(true);
    LayoutColumns();
}

void TDirectoryDlg::LayoutColumns() {
    // Zero or one column is a plain list with no grid.
    if (FColumns <= 1) {
        CheckListBox->setFlow(QListView::TopToBottom);
        CheckListBox->setWrapping(false);
        CheckListBox->setGridSize(QSize());
        return;
    }
    CheckListBox->setFlow(QListView::TopToBottom);
    CheckListBox->setWrapping(true);
    CheckListBox->setResizeMode(QListView::Adjust);
    // Example: a 504-pixel viewport with 5 columns gives 100-pixel cells; the width never drops
    // below 1, and each cell is 6 pixels taller than a line of text.
    int width = std::max(1, (CheckListBox->viewport()->width() - 4) / FColumns);
    CheckListBox->setGridSize(QSize(width, CheckListBox->fontMetrics().height() + 6));
}

void TDirectoryDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The column width depends on the viewport, so it is recomputed on every resize.
    LayoutColumns();
}

bool TDirectoryDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CheckListBox->viewport() && event->type() == QEvent::MouseButtonPress)
        FPressCurrent = CheckListBox->currentItem();
    // A press on the enabled swatch opens the colour choice and is consumed; on a disabled swatch
    // it passes on.
    if (watched == ColorStaticText && event->type() == QEvent::MouseButtonPress &&
        ColorStaticText->isEnabled()) {
        ColorClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TDirectoryDlg::SetListColors(const QColor& background, const QColor& font) {
    QPalette p = CheckListBox->palette();
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::Text, font);
    CheckListBox->setPalette(p);
}

void TDirectoryDlg::EnableSiteButtons(bool on) {
    // New and Jump are not in this set: New stays enabled, and showEvent governs Jump.
    for (auto* b : {UpdateHotBitBtn, DeleteHotBitBtn, ConnectHotBitBtn, MakeScriptHotBitBtn,
                    SelectAllHotBitBtn, SelectNoneHotBitBtn, SelectReverseHotBitBtn})
        b->setEnabled(on);
}

void TDirectoryDlg::AddKeyType(const std::string& map) {
    if (FindComboItem(KeyTypeComboBox, map) < 0) InsertSortedComboItem(KeyTypeComboBox, map);
}

std::string TDirectoryDlg::KeyMapOf(const std::string& siteName) const {
    win::TIniText book = FFile.Read();
    // A name the list does not hold falls back to the default site; the book is read fresh on each
    // call.
    std::string section =
        IndexOfSite(siteName) >= 0 ? ItemAlias(IndexOfSite(siteName)) : session::DefaultSiteName();
    return session::ReadSite(book, section, FDefaultFontSize).KeyType;
}

// ---- showing and storing a site -----------------------------------------------

void TDirectoryDlg::ShowFont() {
    FontStaticText->setText(Text(FFontName));
    FontStaticText->setToolTip(Text(FFontName));
    FontSizeStaticText->setText(QString::number(FFontSize));
}

void TDirectoryDlg::ShowPicturePath(const std::string& path) {
    QString full = Text(path);
    PictureStaticText->setToolTip(full);
    // The full path is kept in the Hint property, where ShownSite reads it back, while the label
    // shows only the file name.
    PictureStaticText->setProperty("Hint", full);
    PictureStaticText->setText(QFileInfo(full).fileName());
}

void TDirectoryDlg::SetLoginText(const std::string& text) {
    // The plain text is a value of the button, never a tooltip: it would
    // show a stored password to anyone pointing at the button.
    FLoginText = text;
    LoginStrHotBitBtn->setProperty("Hint", QByteArray::fromStdString(text));
}

void TDirectoryDlg::ShowSite(const TSite& s) {
    HostEdit->setText(Text(s.Hostname));
    PortEdit->setText(Text(s.Port));
    FFontName = s.FontName;
    FFontSize = s.FontSize;
    FFontBold = s.FontBold;
    FFontItalic = s.FontItalic;
    ShowFont();
    SpaceVSpinEdit->setValue(s.SpaceV);
    RowEdit->setText(Text(s.Row));
    ColumnEdit->setText(Text(s.Column));
    LocalEchoCheckBox->setChecked(s.LocalEcho);
    MonoChromeCheckBox->setChecked(s.Monochrome);
    HyperlinkCheckBox->setChecked(s.Hyperlink);
    AutoWrapCheckBox->setChecked(s.AutoWrap);
    int map = FindComboItem(KeyTypeComboBox, s.KeyType);
    // A key map the combo lacks is added at its sorted place, so the site's map can always be
    // selected.
    if (map < 0) map = InsertSortedComboItem(KeyTypeComboBox, s.KeyType);
    KeyTypeComboBox->setCurrentIndex(map);
    LoginCheckBox->setChecked(s.Login);
    // The stored login value is kept unless the user clicks the box; LoginToSave relies on this
    // reset.
    FLoginStored = s.Login;
    FLoginTouched = false;
    TriggerStrEdit->setText(Text(s.TriggerStr));
    SetLoginText(s.LoginText);
    ForeAutoSendKeyCheckBox->setChecked(s.ForeAutoSendKey);
    BackAutoSendKeyCheckBox->setChecked(s.BackAutoSendKey);
    AutoSendKeyIntervalSpinEdit->setValue(s.SendKeyInterval);
    AutoSendKeyEdit->setText(Text(s.AutoSendKey));
    PictureCheckBox->setChecked(s.Picture);
    ShowPicturePath(s.PictureFilename);
    PictureStyleComboBox->setCurrentIndex(
        s.PictureStyle >= 0 && s.PictureStyle <= 4 ? s.PictureStyle : 4);
    FTintColor = s.Color;
    TransparentCheckBox->setChecked(s.Transparent);
    TransparencyEdit->setText(QString::number(s.Transparency));
    // Run explicitly, because setChecked emits nothing when the value is unchanged, which would
    // leave the enabling out of date.
    PictureRule();
    AutoSendRule();
    LoginEnableRule();
}

// The site shown and the current row are one: loading a site makes its row
// current (no row for a name the list does not hold).
void TDirectoryDlg::LoadSite(const std::string& alias) {
    int row = IndexOfSite(alias);
    SelectRow(row);
    ShowSite(session::ReadSite(FFile.Read(), alias, FDefaultFontSize));
    // A listed site shows its row's text; otherwise the display name of the alias is shown.
    AliasEdit->setText(row >= 0 ? CheckListBox->item(row)->text()
                                : Text(session::SiteDisplayName(alias)));
    LoginRule();
}

std::string TDirectoryDlg::AliasBytes() const {
    const QString shown = AliasEdit->text();
    // Text matching a row's shown text uses that row's stored bytes, so a listed site is saved
    // under its own section; other text is converted.
    for (int i = 0; i < Count(); ++i)
        if (CheckListBox->item(i)->text() == shown) return ItemAlias(i);
    return Big5(shown);
}

bool TDirectoryDlg::LoginToSave() const {
    // The box counts only after a click by the user; otherwise the stored value is kept, so a box
    // cleared by ReAskPassword or a refused password is not saved as off.
    return FLoginTouched ? LoginCheckBox->isChecked() : FLoginStored;
}

TSite TDirectoryDlg::ShownSite() const {
    TSite s;
    s.Hostname = Big5(HostEdit->text());
    s.Port = Big5(PortEdit->text());
    s.FontName = FFontName;
    s.FontSize = FFontSize;
    s.FontBold = FFontBold;
    s.FontItalic = FFontItalic;
    s.Row = Big5(RowEdit->text());
    s.Column = Big5(ColumnEdit->text());
    s.SpaceV = SpaceVSpinEdit->value();
    s.LocalEcho = LocalEchoCheckBox->isChecked();
    s.Monochrome = MonoChromeCheckBox->isChecked();
    s.AutoWrap = AutoWrapCheckBox->isChecked();
    s.Hyperlink = HyperlinkCheckBox->isChecked();
    int map = KeyTypeComboBox->currentIndex();
    // When the combo text equals the current entry's text, the entry's stored bytes are used; text
    // typed into the combo is converted instead.
    s.KeyType = map >= 0 && KeyTypeComboBox->currentText() == KeyTypeComboBox->itemText(map)
                    ? ComboItemBytes(KeyTypeComboBox, map)
                    : Big5(KeyTypeComboBox->currentText());
    s.Login = LoginCheckBox->isChecked();
    s.TriggerStr = Big5(TriggerStrEdit->text());
    s.LoginText = FLoginText;
    s.ForeAutoSendKey = ForeAutoSendKeyCheckBox->isChecked();
    s.BackAutoSendKey = BackAutoSendKeyCheckBox->isChecked();
    s.SendKeyInterval = AutoSendKeyIntervalSpinEdit->value();
    s.AutoSendKey = Big5(AutoSendKeyEdit->text());
    s.Picture = PictureCheckBox->isChecked();
    s.PictureFilename = Big5(PictureStaticText->property("Hint").toString());
    s.PictureStyle = PictureStyleComboBox->currentIndex();
    s.Color = FTintColor;
    s.Transparent = TransparentCheckBox->isChecked();
    // Text that is no number stores the default instead of failing.
    s.Transparency = session::NumberRule(Big5(TransparencyEdit->text()), kDefaultTransparency);
    return s;
}

QFont TDirectoryDlg::ShownFont() const {
    QFont f(Text(FFontName));
    // The point size is at least 1, so a stored size of 0 gives 1.
    f.setPointSize(std::max(1, FFontSize));
    f.setBold(FFontBold);
    f.setItalic(FFontItalic);
    return f;
}

QFont TDirectoryDlg::DefaultSiteFont() const {
    QFont f(Text(FDefaultSite.FontName));
    f.setPointSize(std::max(1, FDefaultSite.FontSize));
    f.setBold(FDefaultSite.FontBold);
    f.setItalic(FDefaultSite.FontItalic);
    return f;
}

void TDirectoryDlg::ReloadDefaultSite() {
    FDefaultSite = session::ReadSite(FFile.Read(), session::DefaultSiteName(), FDefaultFontSize);
}

bool TDirectoryDlg::SaveSite() {
    std::string alias = AliasBytes();
    // An empty alias writes nothing and reports failure.
    if (alias.empty()) return false;
    TSite s = ShownSite();
    // The login flag saved follows LoginToSave, not the box alone.
    s.Login = LoginToSave();
    bool ok = EditBook([&](win::TIniText& t) { session::WriteSite(t, alias, s, session::sgSite); });
    if (session::IsDefaultSiteName(alias)) ReloadDefaultSite();
    return ok;
}

void TDirectoryDlg::UpdateFontSize(const std::string& alias, int size) {
    // Only the site currently shown takes the new size, compared by profile-name rules.
    if (!win::SameProfileName(alias, AliasBytes())) return;
    FFontSize = size;
    ShowFont();
}

// ---- rules -------------------------------------------------------------------

void TDirectoryDlg::PictureRule() {
    bool on = PictureCheckBox->isChecked();
    PictureStaticText->setEnabled(on);
    OpenSpeedButton->setEnabled(on);
    PictureStyleComboBox->setEnabled(on);
    // Example: picture on and transparency on disable the tint colour, and the swatch shows the
    // button colour; otherwise it shows the stored colour.
    bool tintOff = on && TransparentCheckBox->isChecked();
    ColorStaticText->setEnabled(!tintOff);
    ColorLabel->setEnabled(!tintOff);
    QPalette p = ColorStaticText->palette();
    p.setColor(QPalette::Window,
               tintOff ? palette().color(QPalette::Button) : FromStored(FTintColor));
    ColorStaticText->setPalette(p);
}

void TDirectoryDlg::AutoSendRule() {
    // The key string and interval are enabled when either the foreground or the background sending
    // is on.
    bool on = ForeAutoSendKeyCheckBox->isChecked() || BackAutoSendKeyCheckBox->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{AutoSendKeyEdit, AutoSendKeyLabel,
                                         AutoSendKeyIntervalSpinEdit, AutoSendKeyIntervalLabel})
        w->setEnabled(on);
}

void TDirectoryDlg::LoginEnableRule() {
    bool on = LoginCheckBox->isChecked();
    TriggerStrEdit->setEnabled(on);
    TriggerStrLabel->setEnabled(on);
    LoginStrHotBitBtn->setEnabled(on);
}

void TDirectoryDlg::LoginRule() {
    // A checked box with a login text asks the password; an empty login text asks nothing. A
    // refusal unchecks the box with its signals blocked.
    if (LoginCheckBox->isChecked() && !FLoginText.empty() && !CheckPassword(false)) {
        QSignalBlocker block(LoginCheckBox);
        LoginCheckBox->setChecked(false);
    }
    LoginEnableRule();
}

void TDirectoryDlg::LoginCheckBoxClick() {
    bool wanted = LoginCheckBox->isChecked();
    // Example: the user checks the box and the password is refused, so the box is false against a
    // wanted true and is not marked as touched.
    LoginRule();
    // A refused password puts the box back; that is no change by the user.
    if (LoginCheckBox->isChecked() == wanted) FLoginTouched = true;
}

void TDirectoryDlg::ReAskPassword() {
    FPassword.Lock();
    // With a password stored, the shown site's automatic login waits for it
    // again; the stored value stays as it is unless the user changes the box.
    std::string stored = session::ReadDirectoryPassword(FFile.Read());
    // An empty stored password or the no-password marker leaves the box as it is.
    if (!stored.empty() && stored != session::kNoPassword) {
        QSignalBlocker block(LoginCheckBox);
        LoginCheckBox->setChecked(false);
        LoginEnableRule();
    }
}

bool TDirectoryDlg::CheckPassword(bool changePassword) {
    // Before the first show the dialog is hidden, so the prompt is parented to the dialog's parent
    // instead.
    TPasswdDlgPrompt prompt(isVisible() ? static_cast<QWidget*>(this) : parentWidget());
    TStore store(FFile);
    return FPassword.CheckPassword(changePassword, prompt, store);
}

void TDirectoryDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Red captions while the preferences override the site's font or picture.
    const QColor red(Qt::red), normal = QApplication::palette().color(QPalette::WindowText);
    // The captions turn red while the host's global font is on, and the picture group's title
    // while its global picture is on.
    for (QWidget* w :
         std::initializer_list<QWidget*>{SpaceVLabel, SpaceVSpinEdit, FontHotBitBtn, FontStaticText,
                                         FontSizeLabel, FontSizeStaticText}) {
        QPalette p = w->palette();
        for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            p.setColor(role, FHost.GlobalFont() ? red : normal);
        w->setPalette(p);
    }
    PictureGroupBox->setStyleSheet(FHost.GlobalPicture() ? "QGroupBox::title { color: red; }" : "");
    std::string current;
    // Jump is enabled only when the host reports a current site name.
    JumpHotBitBtn->setEnabled(FHost.CurrentSiteName(current));
    // The viewport has its real width only once shown, so the columns are laid out again here.
    LayoutColumns();
    if (!FShownOnce) {
        // Creation loads the site without its password question.
        FShownOnce = true;
        LoginRule();
    }
}
