VERSION 5.00
Begin VB.Form frmMain 
   Caption         =   "Main"
   ClientHeight    =   1800
   ClientWidth     =   3600
End
Attribute VB_Name = "frmMain"
Option Explicit
