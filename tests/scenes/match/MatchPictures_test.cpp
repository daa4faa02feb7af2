// The match world's pictures: every look of a real match (skins, held and thrown weapons,
// gems, the health item, power-ups, traps, the ring) names a picture of the table, the ones a
// player must tell apart look different, and a drawn match frame shows the skin's picture where
// the character stands.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <map>
#include <set>

#include "core/Core.h"
#include "core/PoolController.h"
#include "data/GameData.h"
#include "data/StaticData.h"
#include "data/WeaponsData.h"
#include "harness/MatchFixture.h"
#include "match/CharSkin.h"
#include "match/Character.h"
#include "platform/render/Camera.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/WorldView.h"
#include "platform/ui/Emoji.h"

using namespace Kelvane;

namespace {

constexpr int kArena = 101;  // World1_Arena0: traps, power-up stands, the ring

// Every picture name on a world look of the running match, with one place it was found: the
// pooled templates the data name and everything in the scene.
std::map<std::string, std::string> MatchLooks() {
  std::map<std::string, std::string> looks;
  auto take = [&](eng::GameObject* root, const std::string& where) {
    for (eng::WorldSprite* s : root->GetComponentsInChildren<eng::WorldSprite>(true))
      if (!s->sprite.empty()) looks.emplace(s->sprite, where + " / " + s->gameObject()->name());
  };
  for (const std::string& name :
       DataTemplates::AllTemplateNames(*Core::GameData, *Core::WeaponsData, *Core::GameSettings)) {
    auto it = Core::Instance->pools.find(name);
    if (it != Core::Instance->pools.end() && it->second && !it->second->instanses.empty())
      take(it->second->instanses.front().get(), "template " + name);
  }
  for (eng::WorldSprite* s : eng::GameObject::FindObjectsOfType<eng::WorldSprite>(true))
    if (!s->sprite.empty()) looks.emplace(s->sprite, "scene / " + s->gameObject()->name());
  return looks;
}

// No two names of a group share a look.
void ExpectApart(const std::vector<std::string>& names, const char* group) {
  for (size_t i = 0; i < names.size(); ++i)
    for (size_t j = i + 1; j < names.size(); ++j) {
      eng::EmojiPicture a, b;
      ASSERT_TRUE(eng::FindSpritePicture(names[i], &a)) << names[i];
      ASSERT_TRUE(eng::FindSpritePicture(names[j], &b)) << names[j];
      EXPECT_FALSE(a.SameLook(b)) << group << ": " << names[i] << " looks like " << names[j];
    }
}

TEST(MatchPictures, EveryLookOfAMatchHasAPictureAndTheKindsLookApart) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(kArena));
  const std::map<std::string, std::string> looks = MatchLooks();
  for (const auto& [name, where] : looks) EXPECT_TRUE(eng::FindSpritePicture(name)) << name << " (" << where << ")";

  std::vector<std::string> skins, held, thrown;
  for (const SkinData& s : Core::GameData->Skins) skins.push_back(s.prefab);
  for (const WeaponView& v : Core::WeaponsData->Views) {
    held.push_back(v.prefab);
    thrown.push_back(v.bulletPrefab);
  }
  const std::vector<std::string> pickups{"ExpGem_Small",       "ExpGem_Big",         "HealthItem",
                                         "PowerUp_QuadDamage", "PowerUp_Regenerate", "PowerUp_Haste",
                                         "trap_spikes",        "ring_poison",        "RotatingWeapon"};
  // The looks of the match are those names (the scene holds one skin model per fighter, the pools
  // one of each).
  const std::vector<const std::vector<std::string>*> groups{&skins, &held, &thrown, &pickups};
  for (const std::vector<std::string>* group : groups)
    for (const std::string& name : *group) EXPECT_TRUE(looks.count(name)) << name << " is on no world look";
  ExpectApart(skins, "skins");
  ExpectApart(held, "held weapons");
  ExpectApart(thrown, "thrown weapons");
  // Pickups apart from each other and from the lobby's money, keys and chests.
  std::vector<std::string> things = pickups;
  for (const char* n : {"coin_small", "coin_big", "gem_small", "gem_big", "key_silver", "key_gold", "chest_closed"})
    things.push_back(n);
  ExpectApart(things, "pickups and money");
}

// The most common colour (4 bits a channel) of a picture's opaque pixels.
Uint32 CommonColour(const std::string& name) {
  eng::EmojiPicture p;
  if (!eng::FindSpritePicture(name, &p)) return 0;
  SDL_Surface* s = eng::RasterizePicture(p, 64, 64);
  if (!s) return 0;
  std::map<Uint32, int> bins;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      Uint32 px = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
      Uint8 r, g, b, a;
      SDL_GetRGBA(px, s->format, &r, &g, &b, &a);
      if (a > 240) ++bins[(r >> 4) << 8 | (g >> 4) << 4 | (b >> 4)];
    }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  Uint32 best = 0;
  int most = 0;
  for (const auto& [bin, n] : bins)
    if (n > most) most = n, best = bin;
  return best;
}

TEST(MatchPictures, AMatchFrameShowsTheSkinsPictureWhereTheCharacterStands) {
  if (!eng::EmojiFont::Available()) GTEST_SKIP() << "colour emoji font not installed";
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(kArena));
  ASSERT_TRUE(m.RunSeconds(0.5f));
  Character* me = m.Me();
  ASSERT_TRUE(me && me->skin && me->skin->rend);
  const std::string skin = me->skin->rend->sprite;
  ASSERT_FALSE(skin.empty());
  const Uint32 want = CommonColour(skin);
  ASSERT_NE(want, 0u) << skin;

  auto sdl = eng::SdlRenderer::CreateOffscreen(540, 960);
  ASSERT_TRUE(sdl);
  eng::Camera* cam = eng::Camera::main();
  ASSERT_TRUE(cam);
  sdl->BeginFrame(eng::Color::black());
  const eng::WorldView::Stats st = eng::WorldView::Draw(*sdl);
  sdl->EndFrame();
  EXPECT_GT(st.pictures, 10) << "fighters, weapons and gems as pictures";
  auto dir = std::filesystem::temp_directory_path() / "kv_ui_shots";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(sdl->SavePng((dir / "match_world.png").string()));

  // Around the character: pixels of the picture's own colour.
  const int oldW = cam->targetWidth(), oldH = cam->targetHeight();
  cam->SetTargetSize(540, 960);
  const eng::Vector3 at = cam->WorldToScreenPoint(me->transform()->position());
  cam->SetTargetSize(oldW, oldH);
  const int cx = static_cast<int>(at.x), cy = 960 - static_cast<int>(at.y);
  int matching = 0;
  for (int y = cy - 50; y <= cy + 20; ++y)
    for (int x = cx - 35; x <= cx + 35; ++x) {
      eng::Color c = sdl->ReadPixel(x, y);
      Uint32 bin = (c.R8() >> 4) << 8 | (c.G8() >> 4) << 4 | (c.B8() >> 4);
      auto near = [](Uint32 a, Uint32 b, int shift) {
        return std::abs(static_cast<int>((a >> shift) & 15) - static_cast<int>((b >> shift) & 15)) <= 1;
      };
      matching += near(bin, want, 8) && near(bin, want, 4) && near(bin, want, 0);
    }
  EXPECT_GT(matching, 150) << skin << " at " << cx << "," << cy;
}

// One look copied onto a new object (the same drawing fields, none of the template's
// behaviour).
eng::WorldSprite* CopyLook(const eng::WorldSprite& from, eng::Vector3 at, float yaw) {
  eng::GameObject* g = eng::GameObject::Create("LineUp " + from.sprite);
  g->transform()->SetPosition(at);
  g->transform()->SetEulerAngles({0, yaw, 0});
  auto* s = g->AddComponent<eng::WorldSprite>();
  s->shape = from.shape;
  s->color = from.color;
  s->order = from.order;
  s->radius = from.radius;
  s->size = from.size;
  s->points = from.points;
  s->height = from.height;
  s->facingMark = from.facingMark;
  s->facingColor = from.facingColor;
  s->batched = from.batched;
  s->sprite = from.sprite;
  s->spriteTurns = from.spriteTurns;
  s->spriteAngle = yaw;
  s->spriteTurn = from.spriteTurn;
  s->spriteScale = from.spriteScale;
  s->spriteTile = from.spriteTile;
  return s;
}

// Every skin, every weapon in the hand and thrown, and every pickup as the match draws them, in
// rows far from the arena under a camera of the arena's kind (kv_ui_shots/match_lineup.png).
TEST(MatchPictures, LineUpOfEveryWorldLook) {
  if (!eng::EmojiFont::Available()) GTEST_SKIP() << "colour emoji font not installed";
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(kArena));
  const eng::Vector3 origin{1000, 0, 1000};
  auto first = [](const std::string& name) -> const eng::WorldSprite* {
    auto it = Core::Instance->pools.find(name);
    if (it == Core::Instance->pools.end() || !it->second || it->second->instanses.empty()) return nullptr;
    return it->second->instanses.front()->GetComponentInChildren<eng::WorldSprite>(true);
  };
  std::vector<std::vector<std::string>> rows(4);
  for (const SkinData& s : Core::GameData->Skins) rows[s.id % 2].push_back(s.prefab);
  for (const WeaponView& v : Core::WeaponsData->Views) rows[2].push_back(v.bulletPrefab);
  for (const WeaponView& v : Core::WeaponsData->Views) rows[3].push_back(v.prefab);
  int made = 0;
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t i = 0; i < rows[r].size(); ++i) {
      const eng::WorldSprite* look = first(rows[r][i]);
      ASSERT_TRUE(look) << rows[r][i];
      const float x = (static_cast<float>(i) - static_cast<float>(rows[r].size() - 1) * 0.5f) * 1.25f;
      const float z = 5.5f - static_cast<float>(r) * 2.2f;
      CopyLook(*look, origin + eng::Vector3{x, 0, z}, static_cast<float>(i) * 40.0f);
      ++made;
    }
  // Pickups: gems, the health item, the orbiting weapon, then a trap's spikes and the stands'
  // three power-ups as the scene has them.
  int x = 0;
  auto place = [&] { return origin + eng::Vector3{-5.0f + 1.25f * static_cast<float>(x++), 0, -3.5f}; };
  for (const char* name : {"ExpGem_Small", "ExpGem_Big", "HealthItem", "RotatingWeapon"}) {
    const eng::WorldSprite* look = first(name);
    ASSERT_TRUE(look) << name;
    CopyLook(*look, place(), 0);
    ++made;
  }
  std::set<std::string> seen;
  for (eng::WorldSprite* s : eng::GameObject::FindObjectsOfType<eng::WorldSprite>(true)) {
    if (s->sprite.rfind("PowerUp_", 0) != 0 && s->sprite != "trap_spikes") continue;
    if (!seen.insert(s->sprite).second) continue;
    const bool trap = s->shape == eng::WorldSprite::Shape::Box;
    if (trap) ++x;  // two cells wide
    eng::WorldSprite* c = CopyLook(*s, place(), 0);
    if (trap) {
      c->transform()->SetPosition(c->transform()->position() - eng::Vector3{0.625f, 0, 0});
      c->size = {2.2f, 1.1f};
    }
    ++made;
  }
  eng::GameObject* camObj = eng::GameObject::Create("LineUpCamera");
  camObj->transform()->SetRotation(eng::Quaternion::Euler(55, 0, 0));
  camObj->transform()->SetPosition(origin + eng::Quaternion::Euler(55, 0, 0) * eng::Vector3{0, 0, -20});
  auto* cam = camObj->AddComponent<eng::Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 6;
  cam->backgroundColor = eng::Color(0.55f, 0.75f, 0.45f, 1);
  auto sdl = eng::SdlRenderer::CreateOffscreen(960, 720);
  ASSERT_TRUE(sdl);
  sdl->BeginFrame(eng::Color::black());
  const eng::WorldView::Stats st = eng::WorldView::Draw(*sdl, cam);
  sdl->EndFrame();
  EXPECT_EQ(st.sprites, made);
  EXPECT_EQ(st.pictures, made) << "every look drawn as its picture";
  auto dir = std::filesystem::temp_directory_path() / "kv_ui_shots";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(sdl->SavePng((dir / "match_lineup.png").string()));
}

}  // namespace
