/*
 * Shows the titles of the stored photo sets as cards, or a message when they cannot be read. Each
 * reload starts a numbered load. A completed load is applied only if it is not older than the last
 * one applied. Row clicks are answered from the applied list.
 */
#include "ui/widgets/stored_set_list.h"

#include "ui/theme.h"
#include "ui/widgets/store_alerts.h"
#include "util/shared_preferences_utils.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace app {

StoredSetList::StoredSetList(QWidget* parent)
    : QWidget(parent), cards_(new SetCardList(this)), message_(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cards_);
    layout->addWidget(message_);
    message_->setObjectName(QStringLiteral("storeMessage"));
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    // The path can be copied to find the file.
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message_->hide();
    // The row is checked against sets_, so after a failed load, when sets_ is empty, a click emits
    // nothing.
    connect(cards_, &SetCardList::rowClicked, this, [this](int row) {
        if (row >= 0 && row < static_cast<int>(sets_.size()))
            emit setClicked(sets_[static_cast<size_t>(row)], row);
    });
}

void StoredSetList::fitTo(double pageWidth, double pageHeight) {
    cards_->fitTo(pageWidth, pageHeight);
    // The font is W/50 but never below 12: W 400 gives 12 and W 1000 gives 20.
    message_->setFont(theme::font(std::max(12.0, pageWidth / 50), 700));
}

void StoredSetList::reload() {
    // Generations count up from 0 and are compared in load.
    load(started_++);
}

QCoro::Task<> StoredSetList::load(int generation) {
    QPointer<StoredSetList> self(this);
    PhotoModelList list;
    bool ok = true;
    try {
        list = co_await SharedPreferencesUtil::loadPhotoList();
    } catch (const std::exception&) {
        ok = false;
    }
    // Loads complete in the order they were started; an older one never undoes a newer one.
    if (!self || generation < applied_)
        co_return;
    applied_ = generation;
    sets_ = ok ? std::move(list) : PhotoModelList{};
    QStringList titles;
    for (const auto& set : sets_)
        titles.append(set->title);
    cards_->setTitles(titles);
    if (!ok)
        message_->setText(unreadableStoreMessage());
    cards_->setVisible(ok);
    message_->setVisible(!ok);
    emit loaded();
}

} // namespace app
