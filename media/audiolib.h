// SDL, SDL_mixer and FluidSynth, opened while the program runs instead of linked to it. With
// their own dependencies they are some forty libraries, and loading them all before main()
// would hold up the first window by tens of milliseconds, although none of them is needed
// before a sound plays or a joystick is looked for. preload() opens them on a thread of its
// own; the first use waits for it.
//
// For the toolkit's sound and joystick code only: include it after the libraries' own headers,
// and each of the functions named below is then called through the table.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <fluidsynth.h>

#include <string>

#define BRIKX_AUDIO_FUNCTIONS(X)                                                                        \
    X(SDL_GetAudioDeviceStatus) X(SDL_GetCurrentAudioDriver) X(SDL_GetError) X(SDL_InitSubSystem)     \
    X(SDL_JoystickClose) X(SDL_JoystickEventState) X(SDL_JoystickGetAttached) X(SDL_JoystickGetAxis) \
    X(SDL_JoystickGetButton) X(SDL_JoystickNumAxes) X(SDL_JoystickNumButtons) X(SDL_JoystickOpen)    \
    X(SDL_JoystickUpdate) X(SDL_LockAudioDevice) X(SDL_NumJoysticks) X(SDL_PauseAudioDevice)         \
    X(SDL_QuitSubSystem) X(SDL_UnlockAudioDevice)                                                    \
    X(SDL_RWFromConstMem) X(SDL_RWFromFile) X(SDL_ResetHint) X(SDL_SetHint) X(SDL_SetHintWithPriority)                 \
    X(Mix_AllocateChannels) X(Mix_CloseAudio) X(Mix_FreeChunk) X(Mix_HaltChannel) X(Mix_HookMusic)   \
    X(Mix_LoadWAV_RW) X(Mix_OpenAudio) X(Mix_Pause) X(Mix_PlayChannel) X(Mix_QuerySpec)               \
    X(Mix_Resume) X(Mix_SetPostMix)                                                                  \
    X(Mix_LoadMUS_RW) X(Mix_FreeMusic) X(Mix_PlayMusic) X(Mix_PauseMusic) X(Mix_ResumeMusic)        \
    X(Mix_HaltMusic) X(Mix_GetMusicTitleTag)                                                         \
    X(new_fluid_player) X(delete_fluid_player) X(new_fluid_settings) X(delete_fluid_settings)        \
    X(new_fluid_synth) X(delete_fluid_synth) X(fluid_player_add_mem) X(fluid_player_get_status)     \
    X(fluid_player_play) X(fluid_player_stop) X(fluid_set_log_function) X(fluid_settings_setint)     \
    X(fluid_settings_setnum) X(fluid_synth_all_notes_off) X(fluid_synth_all_sounds_off)              \
    X(fluid_synth_bank_select) X(fluid_synth_cc) X(fluid_synth_get_active_voice_count)               \
    X(fluid_synth_get_cc) X(fluid_synth_get_pitch_wheel_sens) X(fluid_synth_get_program)             \
    X(fluid_synth_pitch_wheel_sens) X(fluid_synth_program_change) X(fluid_synth_sfload)              \
    X(fluid_synth_unset_program) X(fluid_synth_write_float) X(fluid_synth_sfunload)                 \
    X(fluid_synth_get_polyphony) X(fluid_synth_set_polyphony)

namespace brikx::audiolib {

struct Functions {
#define BRIKX_AUDIO_POINTER(name) decltype(&::name) name = nullptr;
    BRIKX_AUDIO_FUNCTIONS(BRIKX_AUDIO_POINTER)
#undef BRIKX_AUDIO_POINTER
};

// Starts opening the libraries unless that has begun; returns at once. THEN, when given to the
// call that starts the opening, runs on the loading thread once everything was found: set-up
// that needs the libraries and would otherwise hold up the program's own thread. Nothing else
// calls the libraries until available() has returned, so THEN needs no locking.
void preload(void (*then)() = nullptr);
// Whether the opening has begun and ended, found or not; never waits.
bool loaded();
// Whether every library and function was found (waits for the opening to end, starting it if
// need be). Without them there is no sound device and no joystick.
bool available();
// What was missing, once available() has said false.
std::string error();
// The functions; only to be called once available() has said true.
const Functions& functions();

}  // namespace brikx::audiolib

#ifndef BRIKX_AUDIOLIB_DIRECT
#define BRIKX_AUDIO_THROUGH_TABLE(name) (::brikx::audiolib::functions().name)
#define SDL_GetAudioDeviceStatus BRIKX_AUDIO_THROUGH_TABLE(SDL_GetAudioDeviceStatus)
#define SDL_GetCurrentAudioDriver BRIKX_AUDIO_THROUGH_TABLE(SDL_GetCurrentAudioDriver)
#define SDL_GetError BRIKX_AUDIO_THROUGH_TABLE(SDL_GetError)
#define SDL_InitSubSystem BRIKX_AUDIO_THROUGH_TABLE(SDL_InitSubSystem)
#define SDL_JoystickClose BRIKX_AUDIO_THROUGH_TABLE(SDL_JoystickClose)
#define SDL_JoystickEventState BRIKX_AUDIO_THROUGH_TABLE(SDL_JoystickEventState)
#define SDL_JoystickGetAttached BRIKX_AUDIO_THROUGH_TABLE(SDL_JoystickGetAttached)
#define SDL_JoystickGetAxis BRIKX_AUDIO_THROUGH_TABLE(SDL_JoystickGetAxis)
#define SDL_JoystickGetButton BRIKX_AUDIO_THROUGH_TABLE(SDL_JoystickGetButton)
#define SDL_JoystickNumAxes BRIKX_AUDIO_THROUGH_TABLE(SDL_JoystickNumAxes)
#define SDL_JoystickNumButtons BRIKX_AUDIO_THROUGH_TABLE(SDL_JoystickNumButtons)
#define SDL_JoystickOpen BRIKX_AUDIO_THROUGH_TABLE(SDL_JoystickOpen)
#define SDL_JoystickUpdate BRIKX_AUDIO_THROUGH_TABLE(SDL_JoystickUpdate)
#define SDL_LockAudioDevice BRIKX_AUDIO_THROUGH_TABLE(SDL_LockAudioDevice)
#define SDL_NumJoysticks BRIKX_AUDIO_THROUGH_TABLE(SDL_NumJoysticks)
#define SDL_PauseAudioDevice BRIKX_AUDIO_THROUGH_TABLE(SDL_PauseAudioDevice)
#define SDL_QuitSubSystem BRIKX_AUDIO_THROUGH_TABLE(SDL_QuitSubSystem)
#define SDL_UnlockAudioDevice BRIKX_AUDIO_THROUGH_TABLE(SDL_UnlockAudioDevice)
#define SDL_RWFromConstMem BRIKX_AUDIO_THROUGH_TABLE(SDL_RWFromConstMem)
#define SDL_RWFromFile BRIKX_AUDIO_THROUGH_TABLE(SDL_RWFromFile)
#define SDL_ResetHint BRIKX_AUDIO_THROUGH_TABLE(SDL_ResetHint)
#define SDL_SetHint BRIKX_AUDIO_THROUGH_TABLE(SDL_SetHint)
#define SDL_SetHintWithPriority BRIKX_AUDIO_THROUGH_TABLE(SDL_SetHintWithPriority)
#define Mix_AllocateChannels BRIKX_AUDIO_THROUGH_TABLE(Mix_AllocateChannels)
#define Mix_CloseAudio BRIKX_AUDIO_THROUGH_TABLE(Mix_CloseAudio)
#define Mix_FreeChunk BRIKX_AUDIO_THROUGH_TABLE(Mix_FreeChunk)
#define Mix_HaltChannel BRIKX_AUDIO_THROUGH_TABLE(Mix_HaltChannel)
#define Mix_HookMusic BRIKX_AUDIO_THROUGH_TABLE(Mix_HookMusic)
#define Mix_LoadWAV_RW BRIKX_AUDIO_THROUGH_TABLE(Mix_LoadWAV_RW)
#define Mix_OpenAudio BRIKX_AUDIO_THROUGH_TABLE(Mix_OpenAudio)
#define Mix_Pause BRIKX_AUDIO_THROUGH_TABLE(Mix_Pause)
#define Mix_PlayChannel BRIKX_AUDIO_THROUGH_TABLE(Mix_PlayChannel)
#define Mix_QuerySpec BRIKX_AUDIO_THROUGH_TABLE(Mix_QuerySpec)
#define Mix_Resume BRIKX_AUDIO_THROUGH_TABLE(Mix_Resume)
#define Mix_SetPostMix BRIKX_AUDIO_THROUGH_TABLE(Mix_SetPostMix)
#define Mix_LoadMUS_RW BRIKX_AUDIO_THROUGH_TABLE(Mix_LoadMUS_RW)
#define Mix_FreeMusic BRIKX_AUDIO_THROUGH_TABLE(Mix_FreeMusic)
#define Mix_PlayMusic BRIKX_AUDIO_THROUGH_TABLE(Mix_PlayMusic)
#define Mix_PauseMusic BRIKX_AUDIO_THROUGH_TABLE(Mix_PauseMusic)
#define Mix_ResumeMusic BRIKX_AUDIO_THROUGH_TABLE(Mix_ResumeMusic)
#define Mix_HaltMusic BRIKX_AUDIO_THROUGH_TABLE(Mix_HaltMusic)
#define Mix_GetMusicTitleTag BRIKX_AUDIO_THROUGH_TABLE(Mix_GetMusicTitleTag)
#define new_fluid_player BRIKX_AUDIO_THROUGH_TABLE(new_fluid_player)
#define delete_fluid_player BRIKX_AUDIO_THROUGH_TABLE(delete_fluid_player)
#define new_fluid_settings BRIKX_AUDIO_THROUGH_TABLE(new_fluid_settings)
#define delete_fluid_settings BRIKX_AUDIO_THROUGH_TABLE(delete_fluid_settings)
#define new_fluid_synth BRIKX_AUDIO_THROUGH_TABLE(new_fluid_synth)
#define delete_fluid_synth BRIKX_AUDIO_THROUGH_TABLE(delete_fluid_synth)
#define fluid_player_add_mem BRIKX_AUDIO_THROUGH_TABLE(fluid_player_add_mem)
#define fluid_player_get_status BRIKX_AUDIO_THROUGH_TABLE(fluid_player_get_status)
#define fluid_player_play BRIKX_AUDIO_THROUGH_TABLE(fluid_player_play)
#define fluid_player_stop BRIKX_AUDIO_THROUGH_TABLE(fluid_player_stop)
#define fluid_set_log_function BRIKX_AUDIO_THROUGH_TABLE(fluid_set_log_function)
#define fluid_settings_setint BRIKX_AUDIO_THROUGH_TABLE(fluid_settings_setint)
#define fluid_settings_setnum BRIKX_AUDIO_THROUGH_TABLE(fluid_settings_setnum)
#define fluid_synth_all_notes_off BRIKX_AUDIO_THROUGH_TABLE(fluid_synth_all_notes_off)
#define fluid_synth_all_sounds_off BRIKX_AUDIO_THROUGH_TABLE(fluid_synth_all_sounds_off)
#define fluid_synth_bank_select BRIKX_AUDIO_THROUGH_TABLE(fluid_synth_bank_select)
#define fluid_synth_cc BRIKX_AUDIO_THROUGH_TABLE(fluid_synth_cc)
#define fluid_synth_get_active_voice_count BRIKX_AUDIO_THROUGH_TABLE(fluid_synth_get_active_voice_count)
#define fluid_synth_get_cc BRIKX_AUDIO_THROUGH_TABLE(fluid_synth_get_cc)
#define fluid_synth_get_pitch_wheel_sens BRIKX_AUDIO_THROUGH_TABLE(fluid_synth_get_pitch_wheel_sens)
#define fluid_synth_get_program BRIKX_AUDIO_THROUGH_TABLE(fluid_synth_get_program)
#define fluid_synth_pitch_wheel_sens BRIKX_AUDIO_THROUGH_TABLE(fluid_synth_pitch_wheel_sens)
#define fluid_synth_program_change BRIKX_AUDIO_THROUGH_TABLE(fluid_synth_program_change)
#define fluid_synth_sfload BRIKX_AUDIO_THROUGH_TABLE(fluid_synth_sfload)
#define fluid_synth_unset_program BRIKX_AUDIO_THROUGH_TABLE(fluid_synth_unset_program)
#define fluid_synth_write_float BRIKX_AUDIO_THROUGH_TABLE(fluid_synth_write_float)
#define fluid_synth_sfunload BRIKX_AUDIO_THROUGH_TABLE(fluid_synth_sfunload)
#define fluid_synth_get_polyphony BRIKX_AUDIO_THROUGH_TABLE(fluid_synth_get_polyphony)
#define fluid_synth_set_polyphony BRIKX_AUDIO_THROUGH_TABLE(fluid_synth_set_polyphony)
#endif
