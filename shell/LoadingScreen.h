#pragma once

// Texture id of the loading picture, looked up at start-up; -1 until then.
extern int loadingPictureId;
