// Every sprite name the data and the screens use has a picture in the shipped table, and the
// pictures a player must tell apart at a glance are distinct.
#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "UiRootFixture.h"
#include "data/StaticData.h"
#include "platform/ui/Emoji.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Sprites.h"

using namespace Kelvane;

namespace uitests {
namespace {

// Sprite names written into the screens' code: SetSprite("x"), sprite = "x", texture = "x",
// and the widget helpers' image(..., "x").
std::set<std::string> NamesInScreenCode() {
  std::set<std::string> names;
  const std::regex uses(R"re((?:SetSprite\(|sprite\s*=\s*|texture\s*=\s*|image\([^;]*,\s*)"([^"]+)"\s*\)?\s*;)re");
  for (const char* dir : {"ui", "scenes"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(KV_SOURCE_DIR) + "/" + dir)) {
      if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      std::string s = text.str();
      for (std::sregex_iterator it(s.begin(), s.end(), uses), end; it != end; ++it) names.insert((*it)[1].str());
    }
  }
  return names;
}

// Sprite names of every image under an object, inactive ones included.
void NamesInTree(const eng::GameObject& go, std::set<std::string>& out) {
  for (eng::Image* img : go.GetComponents<eng::Image>())
    if (!img->sprite.empty()) out.insert(img->sprite);
  for (eng::RawImage* img : go.GetComponents<eng::RawImage>())
    if (!img->texture.empty()) out.insert(img->texture);
  for (const auto& child : go.children()) NamesInTree(*child, out);
}

// Names the later screens are promised (money, keys, chests, rewards, trophy road, settings and
// social buttons).
const char* const kPromised[] = {
    "coin_small", "coin_big", "gem_small", "gem_big", "key_silver", "key_gold", "energy_bolt", "medkit_big",
    "chest_closed", "chest_opened", "quality_bg_1", "quality_bg_5", "trophy", "trophy_road_step", "trophy_road_vip",
    "reward_gift", "reward_random_hero", "reward_random_weapon", "vip", "no_ads", "lucky_wheel", "daily_bonus",
    "star_on", "star_off", "lock", "btn_settings", "btn_sound_on", "btn_sound_off", "btn_music_on", "btn_music_off",
    "btn_vibration_on", "btn_vibration_off", "btn_language", "btn_social_page", "btn_share", "btn_rate",
};

class SpritePicturesTest : public UiRootFixture {
 protected:
  std::map<std::string, std::string> UsedNames() {
    std::map<std::string, std::string> used;  // name -> where it is used
    for (const std::string& n : DataSprites::AllSpriteNames(*Core::GameData, *Core::WeaponsData, *Core::GameSettings))
      used.emplace(n, "the data");
    std::set<std::string> tree;
    NamesInTree(*eng::uitest::Find("UICore"), tree);
    for (const std::string& n : tree) used.emplace(n, "the widget tree");
    for (const std::string& n : NamesInScreenCode()) used.emplace(n, "the screens' code");
    for (const char* n : kPromised) used.emplace(n, "the later screens");
    return used;
  }
  const eng::EmojiPicture& Picture(const std::string& name) {
    static std::map<std::string, eng::EmojiPicture> cache;
    eng::EmojiPicture& p = cache[name];
    EXPECT_TRUE(eng::FindSpritePicture(name, &p)) << name;
    return p;
  }
};

TEST_F(SpritePicturesTest, EverySpriteTheDataAndScreensUseHasAPicture) {
  std::map<std::string, std::string> used = UsedNames();
  // The scan finds the screens' own names too, not only the data's.
  EXPECT_EQ(used.count("energy"), 1u);
  EXPECT_GT(used.size(), 150u);
  bool font = eng::EmojiFont::Available();
  for (const auto& [name, where] : used) {
    SCOPED_TRACE(name + " (used by " + where + ")");
    if (!eng::SpriteHasPicture(name)) {
      ADD_FAILURE() << "no picture for " << name;
      continue;
    }
    if (!font) continue;
    eng::SpriteInfo info = eng::FindSprite(name);
    EXPECT_TRUE(info.picture || !info.placeholder);
    if (!info.picture) continue;
    // The font draws it: a picture with ink of its own at a small size.
    eng::EmojiPicture p = Picture(name);
    SDL_Surface* s = eng::RasterizePicture(p, 40, 40);
    ASSERT_NE(s, nullptr);
    int ink = 0;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) ink += static_cast<const Uint8*>(s->pixels)[y * s->pitch + x * 4 + 3] > 128;
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    EXPECT_GT(ink, 200);
  }
  EXPECT_FALSE(h.log().Contains("have no picture"));
}

TEST_F(SpritePicturesTest, PicturesThatMustBeToldApartAreDistinct) {
  auto distinct = [&](const std::vector<std::string>& names, bool byGlyph, const char* what) {
    for (size_t i = 0; i < names.size(); ++i)
      for (size_t j = i + 1; j < names.size(); ++j) {
        const eng::EmojiPicture &a = Picture(names[i]), &b = Picture(names[j]);
        bool same = byGlyph ? a.glyphs == b.glyphs : a.SameLook(b);
        EXPECT_FALSE(same) << what << ": " << names[i] << " and " << names[j] << " look alike";
      }
  };
  const GameData& g = *Core::GameData;
  const GameSettings& s = *Core::GameSettings;
  std::vector<std::string> skins, weapons, quests, perks, avatars, worlds;
  for (const SkinData& k : g.Skins) skins.push_back(k.icon);
  for (const WeaponView& v : Core::WeaponsData->Views) weapons.push_back(v.icon);
  for (const QuestIconData& q : s.Icons.QuestIcons) quests.push_back(q.icon);
  for (const PerkData& p : g.Perks.Perks) perks.push_back(p.icon);
  for (const PlayerIconData& p : g.PlayerIcons) avatars.push_back(p.sprite);
  for (const WorldIconData& w : s.Icons.WorldsIcons) worlds.push_back(w.icon);
  // One face or figure per skin and one thrown object per weapon, not told apart by a badge.
  distinct(skins, true, "skins");
  distinct(weapons, true, "weapons");
  distinct(quests, false, "quest kinds");
  distinct(perks, false, "perks");
  distinct(avatars, true, "player icons");
  distinct(worlds, true, "worlds");
  distinct(s.Icons.leaguesBg, true, "leagues");
  distinct({s.Icons.q1Bg, s.Icons.q2Bg, s.Icons.q3Bg, s.Icons.q4Bg, s.Icons.q5Bg}, false, "qualities");
  // Money, keys and chests: each kind its own emoji, each size or kind its own look.
  const std::vector<std::vector<std::string>> kinds = {{s.Icons.SoftMoneySmall, s.Icons.SoftMoneyBig},
                                                       {s.Icons.HardMoneySmall, s.Icons.HardMoneyBig},
                                                       {s.Icons.Key1Icon, s.Icons.Key2Icon},
                                                       {s.Icons.ChestClosed, s.Icons.ChestOpened}};
  std::vector<std::string> all;
  for (const auto& kind : kinds) {
    distinct(kind, false, "money, keys and chests");
    all.insert(all.end(), kind.begin(), kind.end());
  }
  for (size_t a = 0; a < kinds.size(); ++a)
    for (size_t b = a + 1; b < kinds.size(); ++b)
      for (const std::string& x : kinds[a])
        for (const std::string& y : kinds[b])
          EXPECT_NE(Picture(x).glyphs, Picture(y).glyphs) << x << " and " << y << " share their emoji";
}

TEST_F(SpritePicturesTest, QualityPlatesUseTheDataQualityColours) {
  const UIIcons& i = Core::GameSettings->Icons;
  const eng::Color colours[] = {i.Quality1Color, i.Quality2Color, i.Quality3Color, i.Quality4Color, i.Quality5Color};
  const std::string plates[] = {i.q1Bg, i.q2Bg, i.q3Bg, i.q4Bg, i.q5Bg};
  for (int q = 1; q <= 5; ++q) {
    SCOPED_TRACE(q);
    EXPECT_EQ(eng::QualityPlateColor(q).ToHexRGB(), colours[q - 1].ToHexRGB());
    EXPECT_EQ(Picture(plates[q - 1]).plateColor.ToHexRGB(), colours[q - 1].ToHexRGB());
  }
}

}  // namespace
}  // namespace uitests
