/*
 * Checks the byte layout of three fixed-size records: an object, the ground settings and a ground
 * layer. Both tests store a few values at literal offsets in a zeroed buffer, decode it and
 * compare the fields, then encode the result into a second buffer and compare every byte. A plain
 * round trip would pass if decoder and encoder misplaced a field in the same way; the literal
 * offsets make that fail.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/ByteOrder.h"
#include "world/GroundSectionFormat.h"
#include "world/ObjectInfo.h"
#include "world/ObjectInstance.h"

namespace {

// Fields placed by hand at the file's offsets, so a shifted field shows.
TEST(StageRecordFormatTest, ObjectRecordFieldsAtTheirOffsets) {
    std::vector<unsigned char> bytes(kObjectRecordSize, 0);
    std::memset(bytes.data(), 'M', kObjectNameSize);  // no NUL: cut at 63
    storeI32(&bytes[64], 9);
    storeI32(&bytes[68], 30);
    storeI32(&bytes[72], 2500);
    std::memcpy(&bytes[76], "open", 5);
    storeF32(&bytes[140], 1.5f);
    storeF32(&bytes[148], -7.0f);
    storeF32(&bytes[164], 1.0f);
    storeI32(&bytes[168], 400);
    // Red is at 172 and alpha at 175, with different values, so a reversed byte order fails.
    bytes[172] = 10;
    bytes[175] = 200;

    ObjectInfo o;
    decodeObjectRecord(bytes.data(), o);
    EXPECT_EQ(std::strlen(o.modelName), 63u);
    EXPECT_EQ(o.flags, 9);
    EXPECT_EQ(o.triggerValue, 30);
    EXPECT_EQ(o.duration, 2500);
    EXPECT_STREQ(o.animationName, "open");
    EXPECT_EQ(o.position.x, 1.5f);
    EXPECT_EQ(o.position.z, -7.0f);
    EXPECT_EQ(o.orientation.w, 1.0f);
    EXPECT_EQ(o.flareSize, 400);
    EXPECT_EQ(o.flareColor.red, 10);
    EXPECT_EQ(o.flareColor.alpha, 200);

    // The 0xEE fill exposes bytes the encoder skips: they would stay 0xEE where the source has 0,
    // so unused space and name tails must be written too.
    std::vector<unsigned char> again(kObjectRecordSize, 0xEE);
    encodeObjectRecord(o, again.data());
    bytes[63] = 0;  // the written name ends within its field
    EXPECT_EQ(again, bytes);
}

TEST(StageRecordFormatTest, GroundSettingsAndLayerRecordAtTheirOffsets) {
    std::vector<unsigned char> bytes(kGroundSettingsSize, 0);
    storeI32(&bytes[0], 1);
    storeF32(&bytes[12], 0.25f);  // clear blue
    storeF32(&bytes[44], 500.0f);
    storeI32(&bytes[52], 2);
    storeI32(&bytes[64], 2);
    // Storing a middle component also fixes the order inside the vector: with y at 72, areaMin
    // begins at 68.
    storeF32(&bytes[72], -3.0f);  // areaMin.y
    storeF32(&bytes[112], 9.0f);  // moveAreaMax.z
    storeI32(&bytes[120], 15);
    storeI32(&bytes[128], 3);
    GroundSettingsInfo s;
    decodeGroundSettings(bytes.data(), s);
    EXPECT_EQ(s.clearFlag, 1);
    EXPECT_EQ(s.clearColor.blue, 0.25f);
    EXPECT_EQ(s.fogStart, 500.0f);
    EXPECT_EQ(s.sphereType, 2);
    EXPECT_EQ(s.floorType, 2);
    EXPECT_EQ(s.areaMin.y, -3.0f);
    EXPECT_EQ(s.moveAreaMax.z, 9.0f);
    EXPECT_EQ(s.mapNumber, 15);
    EXPECT_EQ(s.layerCount, 3);
    std::vector<unsigned char> again(kGroundSettingsSize, 0xEE);
    encodeGroundSettings(s, again.data());
    EXPECT_EQ(again, bytes);

    std::vector<unsigned char> record(kGroundLayerRecordSize, 0);
    storeI32(&record[0], 1);
    storeF32(&record[8], 20.0f);  // origin.y
    // nz comes before nx in the record; 12 and 34 differ so that a swap fails.
    storeI32(&record[28], 12);
    storeI32(&record[32], 34);
    storeF32(&record[44], 800.0f);
    storeI32(&record[48], 1);
    GroundLayerInfo layer;
    decodeGroundLayerInfo(record.data(), layer);
    EXPECT_EQ(layer.type, 1);
    EXPECT_EQ(layer.origin.y, 20.0f);
    EXPECT_EQ(layer.nz, 12);
    EXPECT_EQ(layer.nx, 34);
    EXPECT_EQ(layer.textureSize, 800.0f);
    EXPECT_EQ(layer.skirt, 1);
    std::vector<unsigned char> written(kGroundLayerRecordSize, 0xEE);
    encodeGroundLayerRecord(layer, written.data());
    EXPECT_EQ(written, record);
}

}  // namespace
