/*
 * Drives ShapeManager through real files in a temporary working folder: it turns a name into a
 * loaded Shape, remembers it in a name tree, and places its data in a pool of fixed size.
 * Capacity, pool size and source are set by initBy before any lookup. For archive sources the item
 * file must be open as well; it is shared by all managers, so the tests close and reopen it around
 * their own archive. Failures end in a termination, whose exact message is compared.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/ItemNameSource.h"
#include "engine/ShapeManager.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/ShapeTextures.h"
#include "tests/support/TempDir.h"
#include "tools/qorvdata/ArchiveWriter.h"
#include "tools/qorvdata/Registry.h"
#include "tools/qorvdata/ShpWriter.h"

namespace {
// The size becomes the x of vertex 1, so positions()[1].x tells which triangle a lookup really
// loaded.
qorvdata::ShpSource triangle(float size, const std::string& texture = "TEXTURE\\LEG") {
    qorvdata::ShpPartSource p;
    p.textureName = texture;
    p.positions = {{0, 0, 0}, {size, 0, 0}, {0, size, 0}};
    p.normals.assign(3, Vector3::unitZ);
    p.groups = {{PRIMITIVE_TRIANGLES, {0, 1, 2}}};
    return {{p}};
}

std::string shp(float size) {
    std::string bytes, error;
    EXPECT_TRUE(qorvdata::encodeShp(triangle(size), bytes, error)) << error;
    return bytes;
}

// Part record 128, three vertices at 36 bytes (position 12, normal 12, colour 4, texture
// coordinates 8), group record 12 and three 4-byte indices: 260 bytes. The pool sizes and overflow
// messages below are built from this number.
const int kTriangleSize = 128 + 36 * 3 + 12 + 12;

// A game folder with Data/Shape.dat holding the named triangles, opened as the mesh archive.
struct ShapeFolder {
    // The order of these members matters. The folder must exist before it becomes the working
    // directory, and the textures come after both. Destruction runs the other way round, after the
    // destructor body has closed the archive, so the folder outlives the open file.
    TempDir dir;
    ScopedChdir cd{dir.path()};
    ShapeTextures textures{{"TEXTURE\\LEG"}};
    explicit ShapeFolder(const std::vector<std::string>& names) {
        std::vector<qorvdata::ArchiveItem> items;
        // Sizes follow the order of the names: the first item is 1 wide, the second 2, and so on.
        for (size_t i = 0; i < names.size(); ++i) items.push_back({names[i], shp(float(i + 1))});
        EXPECT_TRUE(qorvdata::writeArchive(dir.file("Data/Shape.dat"), items));
        // The archive handle is static, so one left open by an earlier test is closed before this
        // folder's archive is opened.
        ShapeManager::closeItemFile();
        ShapeManager::openItemFile();
    }
    ~ShapeFolder() { ShapeManager::closeItemFile(); }
};

const std::vector<std::string> kNine = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};
}  // namespace

// Names are brought to one form before the tree is searched, so the later spellings find the same
// Shape and neither the count nor the pool grows. An empty name, a null one and one that starts
// with a dot return null without a termination and without taking a slot, which is why the count
// ends at 2.
TEST(ShapeManager, SameNameInAnyCaseOrSeparatorLoadsOnce) {
    ShapeFolder folder({"ROBOT\\ARM", "ROBOT\\LEG"});
    ShapeManager manager;
    manager.initBy(nullptr, 8, SHAPE_SOURCE_ARCHIVE, 8 * kTriangleSize, nullptr, 0);
    Shape* arm = manager.getShapePtrBy("ROBOT\\ARM", 0);
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->partCount, 1);
    EXPECT_EQ(arm->part(0).positions()[1].x, 1.0f);
    EXPECT_EQ(manager.getShapePtrBy("robot/arm", 0), arm);
    EXPECT_EQ(manager.getShapePtrBy("Robot\\Arm", 1), arm);
    EXPECT_EQ(manager.count(), 1);
    EXPECT_EQ(manager.poolUsed(), kTriangleSize);
    EXPECT_EQ(manager.getShapePtrBy("robot/leg", 0)->part(0).positions()[1].x, 2.0f);
    EXPECT_EQ(manager.getShapePtrBy("", 0), nullptr);
    EXPECT_EQ(manager.getShapePtrBy(".ROBOT\\ARM", 0), nullptr);
    EXPECT_EQ(manager.getShapePtrBy(nullptr, 0), nullptr);
    EXPECT_EQ(manager.count(), 2);
}

TEST(ShapeManager, NameTreeAndReleaseStartOver) {
    ShapeFolder folder({"A", "B", "C"});
    // Locals are destroyed in reverse, so the reserve has to be declared before the manager that
    // works inside it. getDataSizeBy gives the bytes needed for this capacity and pool together.
    std::vector<unsigned char> reserve(ShapeManager::getDataSizeBy(4, 4 * kTriangleSize));  // outlives the manager
    ShapeManager manager;
    manager.initBy(".", 4, SHAPE_SOURCE_ARCHIVE, 4 * kTriangleSize, reserve.data(), int(reserve.size()));
    Shape* b = manager.getShapePtrBy("B", 0);
    Shape* a = manager.getShapePtrBy("A", 0);
    Shape* c = manager.getShapePtrBy("C", 0);
    // Node 0 is the first name loaded. B came first and is the root, A sorts before it and goes
    // left, C goes right. The index follows loading order and not the alphabet, so A holds 1.
    const NameNode* root = manager.nameNode(0);
    EXPECT_STREQ(root->name, "B");
    ASSERT_NE(root->left, nullptr);
    ASSERT_NE(root->right, nullptr);
    EXPECT_STREQ(root->left->name, "A");
    EXPECT_STREQ(root->right->name, "C");
    EXPECT_EQ(root->left->index, 1);
    EXPECT_EQ(a->data, b->data + kTriangleSize);  // each borrows the pool after the last
    EXPECT_EQ(c->data, a->data + kTriangleSize);

    // Release rewinds slots, tree and pool together but keeps the Shape objects in place: an old
    // pointer stays usable as an address, its data is null, and the next load fills the same
    // object with another mesh.
    manager.releaseShapes();
    EXPECT_EQ(manager.count(), 0);
    EXPECT_EQ(b->data, nullptr);
    Shape* again = manager.getShapePtrBy("c", 0);
    EXPECT_EQ(again, b);  // slot 0 again, from the pool's base
    // Width 3 is the third item, so slot 0 now really holds C and not the leftovers of B.
    EXPECT_EQ(again->part(0).positions()[1].x, 3.0f);
    EXPECT_STREQ(manager.nameNode(0)->name, "C");
    EXPECT_EQ(manager.nameNode(0)->left, nullptr);
    EXPECT_EQ(manager.poolUsed(), kTriangleSize);
    // A was forgotten by the release; it is loaded again and gets slot 1, the same slot as before,
    // because it is again the second name.
    EXPECT_EQ(manager.getShapePtrBy("A", 0), a);
}

// Each case builds its manager inside the lambda, so what one run leaves behind cannot affect the
// next; they share just the open archive.
TEST(ShapeManager, Terminations) {
    ShapeFolder folder(kNine);
    struct Case {
        const char* what;
        std::function<void()> run;
        std::string message;
    } cases[] = {
        {"ninth name into eight",
         [] {
             ShapeManager m;
             // The pool has room for all nine triangles, so the ninth name can fail on the slot
             // count alone.
             m.initBy(nullptr, 8, SHAPE_SOURCE_ARCHIVE, 9 * kTriangleSize, nullptr, 0);
             for (const auto& name : kNine) m.getShapePtrBy(name.c_str(), 0);
         },
         "shape overflow(8)-getShapePtrBy()"},
        {"capacity zero",
         [] {
             ShapeManager m;
             m.initBy(nullptr, 0, SHAPE_SOURCE_ARCHIVE, 1000, nullptr, 0);
             // A capacity of zero passes initBy and is reported at the first lookup.
             m.getShapePtrBy("A", 0);
         },
         "sizeOfShapeBuffer is zero-getShapePtrBy()"},
        {"pool full",
         [] {
             ShapeManager m;
             // After A has taken its 260 bytes, 10 remain. B needs 260, hence 260/10 in the
             // message: needed against left, not against the pool's total.
             m.initBy(nullptr, 8, SHAPE_SOURCE_ARCHIVE, kTriangleSize + 10, nullptr, 0);
             m.getShapePtrBy("A", 0);
             m.getShapePtrBy("B", 0);
         },
         "reserved dataMemory overflow(" + std::to_string(kTriangleSize) + "/10)-loadFrom()"},
        {"missing item",
         [] {
             ShapeManager m;
             m.initBy(nullptr, 8, SHAPE_SOURCE_ARCHIVE, 1000, nullptr, 0);
             m.getShapePtrBy("nope", 0);
         },
         "can't find item(NOPE) in file(Data\\Shape.dat) - getItemFileBy()"},
        {"reserve too small",
         [] {
             ShapeManager m;
             std::vector<unsigned char> reserve(100);
             // The reserve is measured in initBy itself, before any name is looked up.
             m.initBy(nullptr, 8, SHAPE_SOURCE_ARCHIVE, 1000, reserve.data(), 100);
         },
         "reserved dataMemory overflow(" + std::to_string(ShapeManager::getDataSizeBy(8, 1000)) + "/100) - initBy()"},
        {"name too long",
         [] {
             ShapeManager m;
             m.initBy(nullptr, 8, SHAPE_SOURCE_ARCHIVE, 1000, nullptr, 0);
             m.getShapePtrBy(std::string(64, 'A').c_str(), 0);
         },
         "shape name too long(" + std::string(64, 'A') + ")-getShapePtrBy()"},
    };
    for (const auto& c : cases) EXPECT_EQ(terminationOf(c.run), c.message) << c.what;
}

// A name that a lookup misses names the file it was read from where that is known: the
// stage or item file for a mesh name, the mesh archive for a texture name a mesh holds.
TEST(ShapeManager, MissingNamesNameTheFileTheyWereReadFrom) {
    TempDir dir;
    ScopedChdir cd(dir.path());
    ShapeTextures textures({"TEXTURE\\LEG"});
    std::string odd, error;
    // The mesh itself is well formed, but its texture is not among those set up above, so loading
    // ODD gets past the archive and fails at the texture.
    ASSERT_TRUE(qorvdata::encodeShp(triangle(1, "TEXTURE\\GONE"), odd, error)) << error;
    ASSERT_TRUE(qorvdata::writeArchive(dir.file("Data/Shape.dat"), {{"ODD", odd}, {"ROBOT\\ARM", shp(1)}}));
    ShapeManager::closeItemFile();
    ShapeManager::openItemFile();
    auto lookUp = [](const char* name) {
        ShapeManager m;
        m.initBy(nullptr, 8, SHAPE_SOURCE_ARCHIVE, 4000, nullptr, 0);
        m.getShapePtrBy(name, 0);
    };
    const struct {
        const char* what;
        std::function<void()> run;
        std::string message;
    } cases[] = {
        {"a name of no file", [&] { lookUp("OBJEBT\\MAST"); },
         "can't find item(OBJEBT\\MAST) in file(Data\\Shape.dat) - getItemFileBy()"},
        {"a name of the stage file",
         [&] {
             // An ItemNameSource works by its lifetime: while it exists, its file is the one
             // blamed for a missing name.
             const ItemNameSource stage("Map/Dunes.bfd");
             lookUp("OBJEBT\\MAST");
         },
         "can't find item(OBJEBT\\MAST), named in file(Map/Dunes.bfd), in file(Data\\Shape.dat) - getItemFileBy()"},
        {"the innermost file counts, and only while it lasts",
         [&] {
             const ItemNameSource stage("Map/Dunes.bfd");
             {
                 // The inner source ends with its block, so the failing lookup after it blames the
                 // stage file again.
                 const ItemNameSource items("Data/Item.dat");
                 lookUp("ROBOT\\ARM");
             }
             lookUp("GONE");
         },
         "can't find item(GONE), named in file(Map/Dunes.bfd), in file(Data\\Shape.dat) - getItemFileBy()"},
        {"a texture name of a mesh",
         [&] {
             const ItemNameSource stage("Map/Dunes.bfd");
             // The stage file is still the source when this lookup starts, yet the message names
             // the mesh archive, because the missing texture name was read from the mesh.
             lookUp("ODD");
         },
         "can't find texture object (TEXTURE\\GONE), named in file(Data\\Shape.dat) - getIdBy()"},
    };
    for (const auto& c : cases) EXPECT_EQ(terminationOf(c.run), c.message) << c.what;
    // The failing cases left their scopes through a termination, and still no source may stay
    // behind; otherwise later messages would blame a file no longer being read.
    EXPECT_EQ(ItemNameSource::current(), nullptr);
    ShapeManager::closeItemFile();
}

TEST(ShapeManager, LooseFilesInAFolder) {
    TempDir dir;
    ScopedChdir cd(dir.path());
    ShapeTextures textures({"TEXTURE\\LEG", "SKIN"});
    qorvdata::writeFile(dir.file("models/robot/arm.shp"), shp(7));
    // The material name loses everything up to the underscore and its last character, so m_Skin1
    // asks for Skin, which matches the texture SKIN without regard to case.
    const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl m_Skin1\nf 1 2 3\n";
    qorvdata::writeFile(dir.file("models/robot/Head.OBJ"), obj);
    ShapeManager shpManager;
    shpManager.initBy("models", 4, SHAPE_SOURCE_SHP, 4000, nullptr, 0);
    // The folder name is stored in upper case, yet the files below it are found although their
    // names on disk are in lower or mixed case.
    EXPECT_STREQ(shpManager.folder(), "MODELS");
    EXPECT_EQ(shpManager.getShapePtrBy("robot/arm", 0)->part(0).positions()[1].x, 7.0f);
    ShapeManager objManager;
    objManager.initBy("models", 4, SHAPE_SOURCE_OBJ, 4000, nullptr, 0);
    EXPECT_STREQ(objManager.getShapePtrBy("robot\\head", 0)->part(0).textureName, "Skin");
    // With a null folder the name is taken from the working directory. The mesh lies under models,
    // so this lookup misses and the message shows the name without any folder.
    ShapeManager here;
    here.initBy(nullptr, 4, SHAPE_SOURCE_OBJ, 4000, nullptr, 0);
    EXPECT_EQ(terminationOf([&] { here.getShapePtrBy("robot/head", 0); }),
              "can not read file ROBOT\\HEAD.obj-loadFrom()");
}

namespace {
// Device calls that made a texture current since the mark.
int bindsSince(const platform::render::RecordingDevice& device, size_t mark) {
    // The mark is the length of the call log taken earlier, so only calls recorded after it are
    // counted.
    int count = 0;
    for (size_t i = mark; i < device.calls().size(); ++i)
        if (device.calls()[i].rfind("texture ", 0) == 0) ++count;
    return count;
}
}  // namespace

TEST(ShapeManager, TexturesAreBoundWithSuffixAndRecolour) {
    ShapeFolder folder({"ARM", "LEG", "HEAD"});
    ShapeManager manager;
    manager.initBy(nullptr, 8, SHAPE_SOURCE_ARCHIVE, 4000, nullptr, 0);
    Shape* plain = manager.getShapePtrBy("arm", 0);
    EXPECT_STREQ(plain->part(0).textureName, "TEXTURE\\LEG");
    const int plainId = plain->part(0).textureId;
    EXPECT_GE(plainId, 0);

    // The six numbers are two triples, one per zone, so 240 begins the second. The suffix and
    // recolour values affect shapes loaded from now on; the one loaded before keeps its plain
    // texture.
    manager.setRecolourBy("P3", kShapeRecolourFlag, 120, 0.5f, 0, 240, 0, -0.5f);
    Shape* suffixed = manager.getShapePtrBy("leg", 0);
    EXPECT_STREQ(suffixed->part(0).textureName, "TEXTURE\\LEG*P3");
    const int id = suffixed->part(0).textureId;
    // Same texture file, but the suffixed name gives an object of its own. If the ids were equal,
    // recolouring would change the plain shape too.
    ASSERT_NE(id, plainId);
    // The id modulo 512 is the object's index in the texture set.
    const TextureObject* object = folder.textures.set->getObjectBy(id % 512);
    EXPECT_STREQ(object->name, "TEXTURE\\LEG*P3");
    EXPECT_EQ(object->flags & textureFlagRecolour, textureFlagRecolour);
    EXPECT_EQ(object->zone[1][0], 240.0f);
    // Recolouring applies to the loaded shapes at once, and clearing marks them for reloading.
    manager.recolourBy(30, 0, 0, 60, 0, 0);
    EXPECT_EQ(folder.textures.set->getObjectBy(id % 512)->zone[0][0], 30.0f);
    manager.clearRecolour();
    EXPECT_EQ(folder.textures.set->getObjectBy(id % 512)->reload, 1);
    // The plain texture is marked as well, so clearing covers all the manager's loaded shapes and
    // not just the recoloured one.
    EXPECT_EQ(folder.textures.set->getObjectBy(plainId % 512)->reload, 1);
    EXPECT_EQ(manager.recolourFlags() & kShapeRecolourFlag, 0);

    // With bind 1 a shape found again is made resident again; with 0 it is left as it is.
    size_t mark = folder.textures.gl.device.calls().size();
    manager.getShapePtrBy("ARM", 0);
    EXPECT_EQ(bindsSince(folder.textures.gl.device, mark), 0);
    manager.getShapePtrBy("ARM", 1);
    EXPECT_GT(bindsSince(folder.textures.gl.device, mark), 0);

    // With no recolour flag the suffix is joined by a plus sign instead of an asterisk. HEAD has
    // not been loaded yet, so its texture name is put together now, 12 + 60 = 72 characters, and
    // is refused.
    manager.setRecolourBy(std::string(60, 'S').c_str(), 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(terminationOf([&] { manager.getShapePtrBy("head", 0); }),
              "texture object name is too long (TEXTURE\\LEG+" + std::string(60, 'S') +
                  "), named in file(Data\\Shape.dat) - bindTextureBy()");
}
