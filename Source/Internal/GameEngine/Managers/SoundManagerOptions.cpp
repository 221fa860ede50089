// The sound settings ("Sound.xml") and their option lists for the options screen.

#include "GameEngine/Managers/SoundManager.h"

#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"
#include "Platform/Audio/SoundEngine.h"

#include <OgreUTFString.h>

// Fields that the file does not provide keep their present values, which during construction are
// the defaults from initialise. The volume is stored as read, even out of range, so
// validateSettings must follow.
void SoundManager::loadSettings()
{
    const std::string path = settingsFilePath();
    XmlDocument document;
    XmlFile::LoadResult result = XmlFile::Missing;
    XmlElement* root = XmlFile::loadOrKeep(&document, path, "SOUND", &result);
    // A null root covers both a missing file and an unreadable one; only the missing file is
    // reported here.
    if (!root)
    {
        // A file that is there but cannot be read has been logged and stays as it is.
        if (result == XmlFile::Missing)
            logLine("Sound settings \"" + path + "\" missing: defaults used.", 2);
        return;
    }
    // A volume no option offers is named here; validateSettings takes the middle one for it.
    if (const XmlElement* element = root->firstChildElement("MASTERVOLUME"))
        if (element->queryIntAttribute("Value", &masterVolume) == XmlElement::queryFound &&
            (masterVolume < 0 || masterVolume > 100))
            logFileLine(element, "attribute \"Value\" of <MASTERVOLUME> is " + std::to_string(masterVolume) +
                                     ", outside 0 to 100; 50 is used");
    if (const XmlElement* element = root->firstChildElement("MUSICENABLED"))
    {
        std::string text;
        element->queryStringAttribute("Value", &text);
        // Only the exact text "yes" turns music on; "Yes" or "1" counts as no and is logged.
        musicEnabled = text == "yes";
        // Kept in step with the switch, since the volume calculations read musicFactor and not
        // musicEnabled.
        musicFactor = musicEnabled ? 1.0f : 0.0f;
        if (text != "yes" && text != "no")
            logFileLine(element, "attribute \"Value\" of <MUSICENABLED> is \"" + text.substr(0, 40) +
                                     "\", neither yes nor no; no is taken");
    }
}

// Writes just the two values the player can choose; musicFactor is left out because loadSettings
// derives it from the switch. A failed save leaves the settings in memory as they are.
bool SoundManager::saveSettings() const
{
    const std::string path = settingsFilePath();
    XmlDocument document;
    XmlElement* root = XmlFile::createDocument(&document, "SOUND", true);
    XmlFile::addElement(root, "MASTERVOLUME")->setIntAttribute("Value", masterVolume);
    XmlFile::addSeparator(root);
    XmlFile::addElement(root, "MUSICENABLED")->setAttribute("Value", musicEnabled ? "yes" : "no");
    XmlFile::addSeparator(root);
    // Safe save: the old file stays whole unless the new one was written completely.
    if (!XmlFile::save(document, path))
    {
        logLine("Sound settings could not be saved to \"" + path + "\"; the previous file is kept.", 1);
        return false;
    }
    return true;
}

// Gives 101 entries whose index equals their value, so index 70 is "70%".
void SoundManager::buildMasterVolumeOptions()
{
    masterVolumeOptions.clear();
    for (int value = 0; value <= 100; ++value)
        masterVolumeOptions.push_back(OptionEntry{value, std::to_string(value) + "%"});
}

// "On" comes first, so index 0 stands for value 1 and index 1 for value 0. Without a text source
// the rows read "MUSIC - ON" and "MUSIC - OFF".
void SoundManager::buildMusicOptions()
{
    const std::string name = engineText(256);
    musicOptions.clear();
    musicOptions.push_back(OptionEntry{1, name + " - " + engineText(254)});
    musicOptions.push_back(OptionEntry{0, name + " - " + engineText(255)});
}

void SoundManager::validateSettings()
{
    // A loaded 150 is in no option and becomes (0 + 100) / 2 = 50. The test for an empty list
    // protects front() and back().
    if (!masterVolumeOptions.empty() && !OptionList::containsValue(masterVolumeOptions, masterVolume))
        masterVolume = (masterVolumeOptions.front().value + masterVolumeOptions.back().value) / 2;
    if (!OptionList::containsValue(musicOptions, musicEnabled ? 1 : 0))
    {
        musicEnabled = true;
        musicFactor = 1.0f;
    }
}

// Keeps the order of the options, so a row number on the screen can go straight to
// selectMasterVolume.
void SoundManager::fillMasterVolumeTexts(std::vector<Ogre::UTFString>& texts) const
{
    texts.clear();
    for (const OptionEntry& entry : masterVolumeOptions)
        texts.push_back(Ogre::UTFString(entry.text));
}

void SoundManager::fillMusicTexts(std::vector<Ogre::UTFString>& texts)
{
    buildMusicOptions(); // the texts follow a change of language
    texts.clear();
    for (const OptionEntry& entry : musicOptions)
        texts.push_back(Ogre::UTFString(entry.text));
}

// Finds an entry as long as masterVolume is an offered value, which validateSettings and
// selectMasterVolume see to.
unsigned SoundManager::getMasterVolumeIndex() const
{
    return static_cast<unsigned>(OptionList::indexOfValue(masterVolumeOptions, masterVolume));
}

// Music on gives index 0 and off gives 1, the reverse of the stored value.
unsigned SoundManager::getMusicEnabledIndex() const
{
    return static_cast<unsigned>(OptionList::indexOfValue(musicOptions, musicEnabled ? 1 : 0));
}

// Only stores the choice. Effects started later use it at once, but the engine volume changes when
// applyVolumeSettings is called. Without a matching entry the old volume stays.
void SoundManager::selectMasterVolume(unsigned index)
{
    if (const OptionEntry* entry = OptionList::optionAt(masterVolumeOptions, index))
        masterVolume = entry->value;
}

void SoundManager::selectMusicEnabled(unsigned index)
{
    if (const OptionEntry* entry = OptionList::optionAt(musicOptions, index))
    {
        musicEnabled = entry->value != 0;
        // Also replaces a factor set through setMusicFactor.
        musicFactor = musicEnabled ? 1.0f : 0.0f;
    }
}

void SoundManager::applyVolumeSettings()
{
    if (!audioOn)
        return;
    engine->setSoundVolume(masterVolume / 100.0f);
    // Must precede the loop, because musicLevel() multiplies by it.
    musicFactor = musicEnabled ? 1.0f : 0.0f;
    // A track may be listed twice, as a channel and as incoming or outgoing. That does no harm
    // here, since the volume is set outright and not scaled. During a cross-fade the next
    // updateMusic sets the balance between the two tracks again.
    for (Audio::Sound* track : {incomingTrack, outgoingTrack, channelA, channelB})
        if (track)
            track->setVolume(musicLevel());
}
