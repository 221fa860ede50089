/* Linked into every program of the sanitizer builds only. OGRE unloads its plug-ins and Mesa
   its driver before the leak check runs at exit; what those libraries still held then shows as
   leaks of "<unknown module>", which no suppression can name. Unloading nothing keeps that
   memory reachable and every remaining report attributable. */
int dlclose(void* handle)
{
    (void)handle;
    return 0;
}
