#pragma once
// Install attribution: named events reported as the player reaches milestones, with a
// first-time variant for the first game download and the first spin and deal after it. On the
// Apple store the events go to the native object `ios`, elsewhere to the native bridge.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace app::lib::kochava {

// The attribution event names by key.
namespace event {
inline constexpr std::string_view LANCH = "Launch";
inline constexpr std::string_view CONNECT_TO_SOCIAL_WEB = "ConnectToSocialWeb";
inline constexpr std::string_view INVITE_FRIENDS = "InviteFriends";
inline constexpr std::string_view NAME_ENTERED = "NameEntered";
inline constexpr std::string_view GAME_DOWNLOAD_START = "GameDownloadStart";
inline constexpr std::string_view GAME_DOWNLOAD_CANCEL = "GameDownloadCancel";
inline constexpr std::string_view GAME_DOWNLOAD_COMPLETE = "GameDownloadComplete";
inline constexpr std::string_view GAME_DOWNLOAD_ERROR = "GameDownloadError";
inline constexpr std::string_view FIRST_GAME_DOWNLOAD_COMPLETE = "FirstGameDownloadComplete";
inline constexpr std::string_view SPIN = "Spin";
inline constexpr std::string_view DEAL = "Deal";
inline constexpr std::string_view FIRST_SPIN = "FirstSpin";
inline constexpr std::string_view FIRST_DEAL = "FirstDeal";
inline constexpr std::string_view EMAIL_ENTERED = "EmailEntered";
inline constexpr std::string_view STORE_VISIT = "StoreVisit";
inline constexpr std::string_view GET_DAILY_BONUS = "GetDailyBonus";
inline constexpr std::string_view GET_NEW_LEVEL = "GetNewLevel";
inline constexpr std::string_view GET_NEW_LEVEL_DIV_5 = "GetNewLevelDiv5";
inline constexpr std::string_view GIFT_CARD_CLICK = "GiftCardClick";
inline constexpr std::string_view GIFT_CARD_REDEEM = "GiftCardRedeem";
inline constexpr std::string_view SALE_PRODUCT = "SaleProduct";
inline constexpr std::string_view SALE_AMOUNT = "SaleAmount";
inline constexpr std::string_view SALE_PRODUCT_COMPLETE = "SaleProductComplete";
inline constexpr std::string_view SALE_PRODUCT_ON_LEVEL = "SaleProductOnLevel";
}  // namespace event

// Sends the event and, when it has one, its first-time variant with the same value.
void event_send(std::string_view name, std::string_view value);
// The first-time variant of an event, saving the preference that marks it sent; nothing for
// every other event or when it was sent before.
std::optional<std::string> check_first_action(std::string_view name);

// The native object `ios` that takes the events on the Apple store. It lies outside the app;
// by default it writes a debug line. Tests put a recorder here; an empty function restores it.
using IosEventSink = std::function<void(const std::string& name, const std::string& value)>;
void set_ios(IosEventSink sink);

}  // namespace app::lib::kochava
