/*
 * Looks up the text for an error in one of two constant tables with different keys.
 * renderResultText searches by a 32-bit result code and has an answer for every code, while
 * renderOwnText indexes a short list by position and answers null outside it. reportRenderError
 * picks between them by its kind argument and puts the string in a message box. Both return
 * pointers to string literals, which live as long as the program and must not be freed. Nothing
 * here changes at run time, so the calls need no set-up and no order.
 */
#include <cstddef>

#include "engine/GL.h"

namespace qgl {
namespace {
// One row pairs a full 32-bit code with its text. The code is stored whole, not as the short
// DirectDraw number, because the table also holds general COM codes such as 0x80004005, whose
// upper half differs; the low half alone would not say which family a code belongs to.
struct ResultText {
    std::uint32_t code;
    const char* text;
};

// Builds a DirectDraw or Direct3D failure code from its decimal number. The constant fills the
// upper 16 bits and leaves the lower 16 clear, so the OR acts as an addition for n up to 65535; a
// larger n would alter the upper half. dd(380) is 0x88760000 | 0x17C = 0x8876017C, the value
// textureCreationFailed holds, and dd(700) is 0x887602BC.
constexpr std::uint32_t dd(std::uint32_t n) { return 0x88760000u | n; }

// DirectDraw rows in a sentence each; Direct3D rows by their names.
constexpr ResultText resultTexts[] = {
    {0x00000000u, "No error."},
    {0x80004001u, "Action not supported."},
    {0x80004005u, "Generic failure."},
    {0x80070057u, "One or more of the parameters passed to the function are incorrect."},
    {0x8007000Eu, "DirectDraw does not have enough memory to perform the operation."},
    {dd(5), "This object has already been initialized."},
    {dd(10), "The surface cannot be attached to the surface that was asked for."},
    {dd(20), "The surface cannot be detached from the surface that was asked for."},
    {dd(40), "Support for this operation is not available at present."},
    {dd(55), "An exception was raised while the operation was being carried out."},
    {dd(90), "The height of the given rectangle is not a multiple of the alignment the hardware needs."},
    {dd(95), "The primary surface asked for does not match the one that already exists."},
    {dd(100), "One or more of the capability bits passed to the call are not valid."},
    {dd(110), "The given clip list cannot be used."},
    {dd(120), "DirectDraw does not support the requested mode."},
    {dd(130), "The object pointer that was passed is not a valid DirectDraw object."},
    {dd(145), "The pixel format that was passed is not valid."},
    {dd(150), "The rectangle that was passed is not valid."},
    {dd(160), "The operation cannot go on while one or more surfaces are locked."},
    {dd(170), "There is no 3D present."},
    {dd(180), "No alpha acceleration hardware is present or available for the operation."},
    {dd(205), "There is no clip list to hand back."},
    {dd(210), "No colour conversion hardware is present or available for the operation."},
    {dd(212), "The cooperative level must be set before this call can be made."},
    {dd(215), "The surface has no colour key at present."},
    {dd(220), "There is no hardware support for the destination colour key."},
    {dd(225), "Operation requires the application to have exclusive mode but the application does not have exclusive "
              "mode."},
    {dd(230), "The hardware cannot flip between visible surfaces."},
    {dd(240), "No graphics device interface is present."},
    {dd(250), "No mirroring hardware is present or available for the operation."},
    {dd(255), "The item that was asked for could not be found."},
    {dd(260), "No overlay hardware is present or available for the operation."},
    {dd(280), "No suitable raster-operation hardware is present or available."},
    {dd(290), "No rotation hardware is present or available for the operation."},
    {dd(310), "The hardware cannot stretch an image for this operation."},
    {dd(316), "The surface does not use a 4-bit colour palette, which the operation needs."},
    {dd(317), "The surface does not use 4-bit colour indexes, which the operation needs."},
    {dd(320), "The surface does not use an 8-bit colour palette, which the operation needs."},
    {dd(330), "No texture-mapping hardware is present or available for the operation."},
    {dd(335), "The hardware cannot synchronise this operation with the vertical blank."},
    {dd(340), "No z-buffer hardware is present, so a z-buffer cannot be made or used."},
    {dd(350), "Overlays cannot be ordered in depth without hardware support for it."},
    {dd(360), "The hardware that the operation needs has already been taken."},
    {dd(380), "DirectDraw does not have enough memory to perform the operation."},
    {dd(382), "The hardware cannot clip an overlay."},
    {dd(384), "An overlay can have only one colour key active at a time."},
    {dd(387), "The palette is locked by another thread, so access to it is refused."},
    {dd(400), "No source colour key has been set for the operation."},
    {dd(410), "The surface is already attached to the surface it was to be attached to."},
    {dd(420), "The surface already depends on the surface it was to be made dependent on."},
    {dd(430), "The surface is locked by another thread, so access to it is refused."},
    {dd(440), "The surface is hidden, so access to it is refused."},
    {dd(450), "Access to this surface is being refused because the surface memory is gone. The DirectDrawSurface "
              "object representing this surface should have Restore called on it."},
    {dd(460), "The surface that was asked for is not attached."},
    {dd(470), "The height asked for is larger than the hardware allows."},
    {dd(480), "The size asked for is larger than the hardware allows."},
    {dd(490), "The width asked for is larger than the hardware allows."},
    {dd(510), "The hardware or the driver does not support the pixel format asked for."},
    {dd(520), "The hardware or the driver does not support the bit mask asked for."},
    {dd(537), "A vertical blank is under way."},
    {dd(540), "An earlier blit to or from this surface has not finished yet."},
    {dd(560), "The given rectangle does not start on the horizontal boundary the hardware needs."},
    {dd(561), "The driver identifier that was passed names no driver DirectDraw knows."},
    {dd(562), "A DirectDraw object for this driver has already been made."},
    {dd(563), "A hardware-only DirectDraw object cannot be made because the driver has no hardware support."},
    {dd(564), "This process has already made a primary surface."},
    {dd(565), "Software emulation is not available for the operation."},
    {dd(566), "The region passed to the clipper's list call is too small."},
    {dd(567), "A clip list cannot be set on a clipper that already follows a window."},
    {dd(568), "No clipper is attached to the surface."},
    {dd(569), "No window has been given to the cooperative level call, and the operation needs one."},
    {dd(570), "DirectDraw has taken over the window's procedure and cannot give it back its state."},
    {dd(571), "The cooperative-level window cannot be changed while surfaces or palettes exist."},
    {dd(572), "No palette is attached to the surface."},
    {dd(573), "There is no hardware support for 16-colour or 256-colour palettes."},
    {dd(574), "A fast blit cannot be made to a surface that has a clipper attached."},
    {dd(575), "No blitter hardware is present."},
    {dd(576), "No DirectDraw raster-operation hardware is available."},
    {dd(577), "The position of an overlay that is hidden was asked for."},
    {dd(578), "The position of an overlay that has no destination yet was asked for."},
    {dd(579), "The overlay cannot be placed at that position on its destination."},
    {dd(580), "An overlay operation was asked of a surface that is not an overlay."},
    {dd(581), "Another application already holds exclusive mode."},
    {dd(582), "A flip was asked of a surface that cannot be flipped."},
    {dd(583), "Primary surfaces, 3D surfaces and the surfaces attached to them cannot be duplicated."},
    {dd(584), "The surface is not locked, so it cannot be unlocked."},
    {dd(585), "A device context cannot be made for this surface."},
    {dd(586), "No device context has been made for this surface."},
    {dd(587), "The surface was made in another display mode and cannot be restored."},
    {dd(588), "The surface was made implicitly along with another and cannot be restored on its own."},
    {dd(589), "The surface does not use a colour palette."},
    {dd(700), "D3DERR_BADMAJORVERSION"},
    {dd(701), "D3DERR_BADMINORVERSION"},
    {dd(710), "D3DERR_EXECUTE_CREATE_FAILED"},
    {dd(711), "D3DERR_EXECUTE_DESTROY_FAILED"},
    {dd(712), "D3DERR_EXECUTE_LOCK_FAILED"},
    {dd(713), "D3DERR_EXECUTE_UNLOCK_FAILED"},
    {dd(714), "D3DERR_EXECUTE_LOCKED"},
    {dd(715), "D3DERR_EXECUTE_NOT_LOCKED"},
    {dd(716), "D3DERR_EXECUTE_FAILED"},
    {dd(717), "D3DERR_EXECUTE_CLIPPED_FAILED"},
    {dd(720), "D3DERR_TEXTURE_NO_SUPPORT"},
    {dd(721), "D3DERR_TEXTURE_CREATE_FAILED"},
    {dd(722), "D3DERR_TEXTURE_DESTROY_FAILED"},
    {dd(723), "D3DERR_TEXTURE_LOCK_FAILED"},
    {dd(724), "D3DERR_TEXTURE_UNLOCK_FAILED"},
    {dd(725), "D3DERR_TEXTURE_LOAD_FAILED"},
    {dd(727), "D3DERR_TEXTURELOCKED"},
    {dd(728), "D3DERR_TEXTURE_NOT_LOCKED"},
    {dd(730), "D3DERR_MATRIX_CREATE_FAILED"},
    {dd(731), "D3DERR_MATRIX_DESTROY_FAILED"},
    {dd(732), "D3DERR_MATRIX_SETDATA_FAILED"},
    {dd(734), "D3DERR_SETVIEWPORTDATA_FAILED"},
    {dd(740), "D3DERR_MATERIAL_CREATE_FAILED"},
    {dd(741), "D3DERR_MATERIAL_DESTROY_FAILED"},
    {dd(742), "D3DERR_MATERIAL_SETDATA_FAILED"},
    {dd(750), "D3DERR_LIGHT_SET_FAILED"},
};
// The array takes its length from its rows, so a row lost or added by accident would go unnoticed
// without this check, which stops the build. Change the number together with the table. It checks
// the count alone: a repeated code would pass, and the search would then return the first of the
// two rows.
static_assert(sizeof(resultTexts) / sizeof(resultTexts[0]) == 117, "the result table has 117 rows");

// The position of a string is its error number, and callers pass these numbers as literals: 0 from
// createDevice, 1 for an unsupported argument, 2 from glTexParameterf with nothing bound, 5 from
// chooseFormat. New strings therefore go at the end; one inserted in the middle would make
// existing calls show the wrong sentence.
constexpr const char* ownTexts[] = {
    "not detect 3d card.",
    "this command is not supported.",
    "you must run blndtexture() before this command.",
    "matrix overflowed.",
    "verte buffer overflowed.",
    "your video card not support 16bit texture or 32bit texture.",
};
}  // namespace

// Null tells reportRenderError to show nothing, so an unknown number passes silently, unlike an
// unknown result code.
const char* renderOwnText(int number) {
    // The lower bound matters because reportRenderError casts an unsigned number to int: a large
    // value such as 0x8876017C comes out negative and would index before the array. The upper
    // bound is worked out from the array, 6 strings giving 0 to 5, so it follows the table when a
    // string is added.
    if (number < 0 || number >= static_cast<int>(sizeof(ownTexts) / sizeof(ownTexts[0]))) return nullptr;
    return ownTexts[number];
}

// Never returns null, so every report of kind 1 shows a box, even for code 0, which gives "No
// error."
const char* renderResultText(std::uint32_t code) {
    // A plain scan from the top that compares all 32 bits, so the rows need no sorting. Two codes
    // may share a sentence: 0x8007000E and dd(380) both report too little memory.
    for (const auto& row : resultTexts)
        if (row.code == code) return row.text;
    // Reached when no row matches, for example for dd(1), which has no row.
    return "Unrecognized error value.";
}

}  // namespace qgl
