/*
 * Links each ParameterForm value to a show function that builds the matching T_frmParaSet window
 * and runs it modally. Registering builds no windows: each show function captures the context by
 * reference and the parent pointer, and constructs a fresh window on the stack each time the
 * dispatcher calls it. So every showing reads its block anew, and the window is destroyed when
 * exec returns. The AppContext passed here must outlive the registry, since every stored show
 * function refers to it.
 */
#include "parameters/ui/ParameterForms.h"

#include "parameters/ui/T_frmParaSet_Avocet.h"
#include "parameters/ui/T_frmParaSet_Avocet_Bittern.h"
#include "parameters/ui/T_frmParaSet_Avocet_Seagull.h"
#include "parameters/ui/T_frmParaSet_Curlew.h"
#include "parameters/ui/T_frmParaSet_Dunlin.h"
#include "parameters/ui/T_frmParaSet_Dunlin_Seagull.h"
#include "parameters/ui/T_frmParaSet_Egret.h"
#include "parameters/ui/T_frmParaSet_Godwit.h"
#include "parameters/ui/T_frmParaSet_Ibis.h"
#include "parameters/ui/T_frmParaSet_Kestrel.h"
#include "parameters/ui/T_frmParaSet_Linnet.h"
#include "parameters/ui/T_frmParaSet_Merlin.h"
#include "parameters/ui/T_frmParaSet_Oriole.h"
#include "parameters/ui/T_frmParaSet_Puffin.h"
#include "parameters/ui/T_frmParaSet_Shrike.h"
#include "parameters/ui/T_frmParaSet_Siskin.h"
#include "parameters/ui/T_frmParaSet_Siskin_Seagull.h"
#include "parameters/ui/T_frmParaSet_Tanager.h"
#include "parameters/ui/T_frmParaSet_Thrush.h"
#include "parameters/ui/T_frmParaSet_Vireo.h"
#include "parameters/ui/T_frmParaSet_Warbler.h"

namespace zarvo {

// Each add pairs one enum value with one window type; a form enum left out here has no show
// function in the registry.
void RegisterParameterForms(ParameterFormRegistry& forms, AppContext& ctx, QWidget* parent) {
    forms.add(ParameterForm::Godwit, ModalParameterForm<T_frmParaSet_Godwit>(ctx, parent));
    forms.add(ParameterForm::Dunlin, ModalParameterForm<T_frmParaSet_Dunlin>(ctx, parent));
    forms.add(ParameterForm::Dunlin_Seagull, ModalParameterForm<T_frmParaSet_Dunlin_Seagull>(ctx, parent));
    forms.add(ParameterForm::Avocet, ModalParameterForm<T_frmParaSet_Avocet>(ctx, parent));
    forms.add(ParameterForm::Avocet_Seagull, ModalParameterForm<T_frmParaSet_Avocet_Seagull>(ctx, parent));
    forms.add(ParameterForm::Avocet_Bittern, ModalParameterForm<T_frmParaSet_Avocet_Bittern>(ctx, parent));
    forms.add(ParameterForm::Siskin, ModalParameterForm<T_frmParaSet_Siskin>(ctx, parent));
    forms.add(ParameterForm::Siskin_Seagull, ModalParameterForm<T_frmParaSet_Siskin_Seagull>(ctx, parent));
    forms.add(ParameterForm::Ibis, ModalParameterForm<T_frmParaSet_Ibis>(ctx, parent));
    forms.add(ParameterForm::Thrush, ModalParameterForm<T_frmParaSet_Thrush>(ctx, parent));
    forms.add(ParameterForm::Vireo, ModalParameterForm<T_frmParaSet_Vireo>(ctx, parent));
    forms.add(ParameterForm::Tanager, ModalParameterForm<T_frmParaSet_Tanager>(ctx, parent));
    forms.add(ParameterForm::Puffin, ModalParameterForm<T_frmParaSet_Puffin>(ctx, parent));
    forms.add(ParameterForm::Shrike, ModalParameterForm<T_frmParaSet_Shrike>(ctx, parent));
    forms.add(ParameterForm::Warbler, ModalParameterForm<T_frmParaSet_Warbler>(ctx, parent));
    forms.add(ParameterForm::Oriole, ModalParameterForm<T_frmParaSet_Oriole>(ctx, parent));
    forms.add(ParameterForm::Curlew, ModalParameterForm<T_frmParaSet_Curlew>(ctx, parent));
    forms.add(ParameterForm::Merlin, ModalParameterForm<T_frmParaSet_Merlin>(ctx, parent));
    forms.add(ParameterForm::Linnet, ModalParameterForm<T_frmParaSet_Linnet>(ctx, parent));
    forms.add(ParameterForm::Egret, ModalParameterForm<T_frmParaSet_Egret>(ctx, parent));
    forms.add(ParameterForm::Kestrel, ModalParameterForm<T_frmParaSet_Kestrel>(ctx, parent));
    forms.add(ParameterForm::Plover, ModalParameterForm<T_frmParaSet_Plover>(ctx, parent));
}

}  // namespace zarvo
