/*
 * Serves the fixed table of pages as list rows and keeps track of the page shown. No text is
 * stored in one language: each read picks from the page's pair, so a language change only
 * announces every row and both labels again. setPage ignores repeats and pages out of range.
 * advance walks forward and emits finished from the last page, and open returns to page 0.
 */
#include "ui/onboarding/onboarding_view.h"

#include "state/app_text_holder.h"

#include <array>

namespace {

// One page's texts in both languages, its icon name and its choice of colours.
struct Page {
    const char16_t *titleZh;
    const char16_t *titleEn;
    const char16_t *bodyZh;
    const char16_t *bodyEn;
    const char16_t *buttonZh;
    const char16_t *buttonEn;
    const char *icon;
    // Drawn in the success colours instead of the accent ones.
    bool success;
};

// rowCount is the size of this array, so adding a page here adds a row and changes which page is
// last.
constexpr std::array pages{
    Page{u"一键连接全球", u"Connect worldwide", u"80+ 节点,智能选择最快线路,稳定不掉线。",
         u"80+ locations, auto-fastest routing, rock-solid.", u"下一步", u"Next", "globe", false},
    Page{u"授权网络配置", u"Allow network setup", u"系统会请求添加一个网络配置,用于建立加密隧道。",
         u"The system will ask to add a network profile to build the encrypted tunnel.",
         u"允许并继续", u"Allow & continue", "key-round", false},
    Page{u"安全 · 无日志", u"Private by design", u"端到端加密,我们不记录你的任何浏览数据。",
         u"End-to-end encrypted. We keep zero browsing logs.", u"开始使用", u"Get started",
         "shield-check", true},
};

} // namespace

OnboardingView::OnboardingView(AppTextHolder *text, QObject *parent)
    : QAbstractListModel(parent)
    , _appText(text)
{
    connect(text, &AppTextHolder::changed, this, [this] {
        // No role list is given, so every role of every row is to be read again.
        emit dataChanged(index(0), index(rowCount() - 1));
        emit labelsChanged();
    });
}

int OnboardingView::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(pages.size());
}

QString OnboardingView::_text(int row, int role) const
{
    const Page &page = pages.at(row);
    const AppText &text = _appText->state();
    switch (role) {
    case TitleRole:
        return text.pick(QString::fromUtf16(page.titleZh), QString::fromUtf16(page.titleEn));
    case BodyRole:
        return text.pick(QString::fromUtf16(page.bodyZh), QString::fromUtf16(page.bodyEn));
    // Any other role falls through to the button text; buttonLabel relies on this with ButtonRole.
    default:
        return text.pick(QString::fromUtf16(page.buttonZh), QString::fromUtf16(page.buttonEn));
    }
}

QVariant OnboardingView::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case TitleRole:
    case BodyRole:
    case ButtonRole:
        return _text(index.row(), role);
    case IconRole:
        // The icon name is plain ASCII, read as Latin-1.
        return QString::fromLatin1(pages.at(index.row()).icon);
    case SuccessRole:
        return pages.at(index.row()).success;
    default:
        return {};
    }
}

QHash<int, QByteArray> OnboardingView::roleNames() const
{
    return {{TitleRole, "title"},
            {BodyRole, "body"},
            {ButtonRole, "button"},
            {IconRole, "icon"},
            {SuccessRole, "success"}};
}

void OnboardingView::setPage(int page)
{
    // A repeated page sends no signals.
    if (page == _page || page < 0 || page >= rowCount())
        return;
    _page = page;
    emit pageChanged();
    // The button label depends on the page, so the labels are announced as well.
    emit labelsChanged();
}

bool OnboardingView::isLast() const
{
    return _page == rowCount() - 1;
}

QString OnboardingView::buttonLabel() const
{
    return _text(_page, ButtonRole);
}

QString OnboardingView::skipLabel() const
{
    return _appText->state().pick(QStringLiteral("跳过"), QStringLiteral("Skip"));
}

void OnboardingView::open()
{
    setPage(0);
}

void OnboardingView::advance()
{
    // On the last page the button finishes instead of moving on.
    if (isLast())
        emit finished();
    else
        setPage(_page + 1);
}

void OnboardingView::skip()
{
    emit finished();
}
