#ifndef GAMEPLAY_SCRIPTOBJECTAT_H_
#define GAMEPLAY_SCRIPTOBJECTAT_H_

#include "script/ScriptUtil.h"

namespace gameplay
{

/**
 * The script object at index when it is of the program's kind: a full
 * userdata of a script object's size that names a class. Other userdata (a
 * file of the io library) are not, whatever metatable they carry. Nothing
 * of what it holds is checked, and it allocates nothing.
 */
ScriptUtil::LuaObject* scriptObjectAt(lua_State* state, int index);

}

#endif
