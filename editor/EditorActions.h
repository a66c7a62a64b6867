#pragma once

// The address "Video Tutorials..." opens: a video-site search for tutorials on
// optical leveling compressors.
extern const char* const videoTutorialUrl;
